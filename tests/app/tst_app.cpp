/*
 * Checks the program's start-up functions from tables of inputs and expected results, then drives
 * its main window through real clicks, moves and closings. A test that needs the window builds its
 * own TPrincipalForm, so rows, captions and the current folder do not pass from one case to the
 * next. A modal dialog blocks the command that opens it, so a ModalAnswers holding the reply is
 * made before the command runs; its lambda copies what the test compares once the command has
 * returned. main() prepares the application before the tests start, and the tests that end the
 * event loop come last.
 */
#include "listtesting.h"
#include "modalanswers.h"
#include "preparedisplay.h"
#include "startup.h"
#include "t_estatusbar.h"
#include "tapplication.h"
#include "tgpanel.h"
#include "timagebutton.h"
#include "tlistview.h"
#include "tmessagedialog.h"
#include "tprincipalform.h"
#include "tsavedialog.h"
#include "tshelltreeview.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// Lets an answer to a message box be a column of a test table, since addColumn() and QFETCH pass
// values through Qt's meta-type system.
Q_DECLARE_METATYPE(std::function<void(QMessageBox *)>)

namespace {

// The exit status a test's event loop returns when the program went on after a command.
constexpr int WentOn = 42;

// Runs the program's event loop around one action; answers the loop's exit status, which is
// WentOn when the action did not end the program.
template<typename Action> int RunEventLoop(Action action)
{
    // The action waits until exec() is running, since an exit asked for before the loop starts
    // would be lost. The fallback exit is queued only once the action has returned; queued beside
    // it, it could fire inside a modal question's own loop and end that instead.
    QTimer::singleShot(0, [action] {
        action();
        QTimer::singleShot(0, [] { QCoreApplication::exit(WentOn); });
    });
    return QApplication::exec();
}

// The toolbar's commands, left to right.
QList<TImageButton *> Band(TPrincipalForm &form)
{
    QList<TImageButton *> commands
        = form.GPanel1->findChildren<TImageButton *>(QString(), Qt::FindDirectChildrenOnly);
    // findChildren() follows the object tree, not the screen. Sorting by x makes index 0 the
    // leftmost command, which is what the position column of the toolbar table counts from.
    std::sort(commands.begin(), commands.end(),
        [](TImageButton *a, TImageButton *b) { return a->x() < b->x(); });
    return commands;
}

// Makes an answer that clicks the button whose whole text equals the one given, mnemonic ampersand
// included: "&Non" matches, "Non" does not. A text that matches nothing clicks nothing. The
// pointer is kept, not the characters, so it must outlive the answer, as a string literal does.
std::function<void(QMessageBox *)> ClickButton(const char *text)
{
    return [text](QMessageBox *box) {
        for (QAbstractButton *button : box->buttons())
            if (button->text() == QLatin1String(text))
                button->click();
    };
}

// Puts rows straight into the list without reading a folder. They share one size, type and date,
// so they differ by name alone and the files need not exist.
void AddRows(TListView *list, const QStringList &captions)
{
    for (const QString &caption : captions)
        list->Items()->addItem(
            TListItem {caption, {"1 Ko", "Document texte", "15/03/2011 14:22:08"}, -1});
}

// A window that may refuse to close, as one holding unsaved work would.
class StubbornWindow : public QWidget
{
public:
    explicit StubbornWindow(bool refuses)
        : m_refuses(refuses)
    {
    }

protected:
    // Ignoring the event makes close() return false and leaves the window on screen; this is how a
    // widget refuses to close in Qt.
    void closeEvent(QCloseEvent *event) override { event->setAccepted(!m_refuses); }

private:
    bool m_refuses;
};

} // namespace

namespace {

// Notes where a save dialog stands once the main window's show handler has placed it: the
// dialog is made by its command, so its handler is wrapped as it is about to be shown.
class AfterPlacing : public QObject
{
public:
    // The point belongs to the caller and is written each time a wrapped dialog is shown, so it
    // must live as long as the dialogs shown meanwhile.
    explicit AfterPlacing(QPoint *placed)
        : m_placed(placed)
    {
        // The dialog does not exist yet when the test starts, so the filter sits on the
        // application, which sees the events of all the objects in its thread.
        qApp->installEventFilter(this);
    }
    ~AfterPlacing() override { qApp->removeEventFilter(this); }
    Q_DISABLE_COPY(AfterPlacing)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<TSaveDialog *>(watched);
        // A filter runs before the watched object gets the event, so the wrapper is in place by
        // the time the dialog handles its Show. The property marks a dialog already wrapped: shown
        // a second time, it would otherwise have its wrapper wrapped again.
        if (dialog && event->type() == QEvent::Show && !dialog->property(Noted).toBool()) {
            dialog->setProperty(Noted, true);
            // The capture copies the present handler before the assignment replaces it. That
            // handler runs first, so the position noted is the one it chose and not the one the
            // dialog had on arrival.
            dialog->OnShow = [place = dialog->OnShow, placed = m_placed](TSaveDialog *shown) {
                place(shown);
                *placed = shown->frameGeometry().topLeft();
            };
        }
        // False lets the event travel on to its receiver; true would swallow it and the dialog
        // would never handle its Show.
        return false;
    }

private:
    static constexpr const char *Noted = "placementNoted";
    QPoint *m_placed;
};

} // namespace

// Qt Test runs these slots in the order of their declaration. A slot whose name ends in _data
// fills the table for its namesake, which is then called once for each row, with a new window
// where it builds one.
class TestApp : public QObject
{
    Q_OBJECT
private slots:
    void programLocale_data();
    void programLocale();
    void programLocaleIsTheDefault();
    void displayPlatform_data();
    void displayPlatform();
    void displayArgument_data();
    void displayArgument();
    void qtDialogsSpeakFrench();

    void window();
    void layout_data();
    void layout();
    void fileListColumns();
    void toolbar_data();
    void toolbar();
    void onlyPicturesRunCommands_data();
    void onlyPicturesRunCommands();
    void currentFolderField();

    void effacerRemovesRowsOnly();
    void rafraichirKeepsRows();
    void confirmDlgCentredOverWindow_data();
    void confirmDlgCentredOverWindow();
    void saveDialogPlacement_data();
    void saveDialogPlacement();

    // Last: once the program's end was asked for, Qt runs no nested event loop (no modal
    // dialog) until its main loop is entered again.
    void quitter_data();
    void quitter();
    void closingTheWindowEndsTheProgram_data();
    void closingTheWindowEndsTheProgram();
};

void TestApp::programLocale_data()
{
    QTest::addColumn<QLocale>("system");
    QTest::addColumn<QString>("program");
    QTest::newRow("C locale speaks French") << QLocale::c() << "fr_FR";
    // QLocale reads the name POSIX as its C locale, so this row reaches the same case as the one
    // above from a name instead of a constant.
    QTest::newRow("POSIX locale speaks French") << QLocale(QStringLiteral("POSIX")) << "fr_FR";
    QTest::newRow("French (France) kept") << QLocale(QStringLiteral("fr_FR")) << "fr_FR";
    // A French locale of another country is kept whole and not folded into fr_FR, since the
    // country also decides how dates and numbers are written.
    QTest::newRow("French (Canada) kept") << QLocale(QStringLiteral("fr_CA")) << "fr_CA";
    QTest::newRow("German kept") << QLocale(QStringLiteral("de_DE")) << "de_DE";
    QTest::newRow("English kept") << QLocale(QStringLiteral("en_US")) << "en_US";
}

void TestApp::programLocale()
{
    QFETCH(QLocale, system);
    QFETCH(QString, program);
    QCOMPARE(ProgramLocale(system).name(), program);
}

// A default-constructed QLocale carries what QLocale::setDefault() was last given. The expected
// name is computed from the machine's own locale, so the test holds whatever language it is run
// under.
void TestApp::programLocaleIsTheDefault()
{
    // main() ran the start-up preparation; dates, collation and type names follow it.
    QCOMPARE(QLocale().name(), ProgramLocale(QLocale::system()).name());
}

void TestApp::displayPlatform_data()
{
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QByteArray>("chosen");
    // A null array stands for a variable that is not set. The result is the platform name to use,
    // so even this case must give one.
    QTest::newRow("unset gives xcb") << QByteArray() << QByteArray("xcb");
    QTest::newRow("wayland") << QByteArray("wayland") << QByteArray("xcb");
    // One wayland entry, wherever it stands in the list, makes the answer the single name xcb.
    QTest::newRow("wayland first in a list") << QByteArray("wayland;xcb") << QByteArray("xcb");
    QTest::newRow("wayland last in a list") << QByteArray("xcb;wayland") << QByteArray("xcb");
    QTest::newRow("wayland with EGL") << QByteArray("wayland-egl") << QByteArray("xcb");
    // Options after the colon belong to the platform's name and come back with it; cutting them
    // off would silently change how the display is opened.
    QTest::newRow("xcb with options kept") << QByteArray("xcb:nograb") << QByteArray("xcb:nograb");
    QTest::newRow("offscreen kept") << QByteArray("offscreen") << QByteArray("offscreen");
    QTest::newRow("minimal kept") << QByteArray("minimal") << QByteArray("minimal");
}

void TestApp::displayPlatform()
{
    QFETCH(QByteArray, given);
    QFETCH(QByteArray, chosen);
    QCOMPARE(DisplayPlatform(given), chosen);
}

void TestApp::displayArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("display");
    QTest::newRow("none") << QStringList {"listorama"} << QByteArray();
    QTest::newRow("-display") << QStringList {"listorama", "-display", ":5"} << QByteArray(":5");
    QTest::newRow("--display after a folder")
        << QStringList {"listorama", "/tmp", "--display", "hote:0.1"} << QByteArray("hote:0.1");
    // The option is the last argument, so there is no name to read and the answer is empty.
    QTest::newRow("-display without a name")
        << QStringList {"listorama", "-display"} << QByteArray();
}

void TestApp::displayArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, display);
    // The pointers in argv lead into these arrays, so the arrays are all made before the first
    // pointer is taken and stay alive until the call is over.
    std::vector<QByteArray> bytes;
    for (const QString &argument : arguments)
        bytes.push_back(argument.toLocal8Bit());
    // Unlike the argv given to main(), this one has no null pointer after the last argument: argc
    // is the only bound, and reading past it would leave the vector.
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    QCOMPARE(DisplayArgument(int(argv.size()), argv.data()), display);
}

void TestApp::qtDialogsSpeakFrench()
{
    TPrincipalForm form;
    QStringList buttons;
    // Reads the buttons while the dialog is open, then rejects it so that nothing is saved. The
    // command returns after that, with the list filled.
    ModalAnswers answering({[&](QWidget *dialog) {
        // This is the object name Qt's own widget file dialog gives its button box. A native
        // dialog would have no such child and the pointer would be null.
        auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        qobject_cast<QDialog *>(dialog)->reject();
    }});
    form.EditREPERTOIRE->setText(QDir::tempPath());
    form.Image8Click();
    // The order of a dialog's buttons depends on the platform's style, so they are compared
    // sorted; the ampersand comes before the letters, which puts "&Enregistrer" first.
    buttons.sort();
    QCOMPARE(buttons, QStringList({"&Enregistrer", "Annuler"}));
}

void TestApp::window()
{
    TPrincipalForm form;
    QCOMPARE(form.windowTitle(),
        QStringLiteral(" LISTORAMA ( Version 1.5 , logiciel libre de listage de dossiers )"));
    QVERIFY(form.isWindow());
    QCOMPARE(form.size(), QSize(794, 574));
    // A minimum and a maximum both equal to the size leave nothing to resize, which matters
    // because the window's parts are checked at fixed places.
    QCOMPARE(form.minimumSize(), QSize(794, 574));
    QCOMPARE(form.maximumSize(), QSize(794, 574));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!form.windowIcon().isNull());
    QCOMPARE(QApplication::applicationName(), QStringLiteral("LISTORAMA 1.5"));
    // The program's font is 8 points; the captions' room is measured in the toolbar rows.
    QCOMPARE(form.font().pointSize(), 8);
}

void TestApp::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // The rectangles fill the 794 x 574 window from top to bottom: tree and list start at 62 and
    // are 487 high, so they end at 549, where the status bar begins, and 549 + 25 = 574. A change
    // to one height has to be made up by another.
    QTest::newRow("toolbar band") << "GPanel1" << QRect(0, 0, 794, 57);
    QTest::newRow("folder tree") << "ShellTreeView1" << QRect(8, 62, 193, 487);
    QTest::newRow("file list") << "ListView1" << QRect(208, 62, 579, 487);
    QTest::newRow("status bar") << "EStatusBar1" << QRect(0, 549, 794, 25);
}

void TestApp::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    TPrincipalForm form;
    auto *widget = form.findChild<QWidget *>(name);
    QVERIFY(widget);
    // geometry() is relative to the parent, so the expected rectangles mean window coordinates
    // only if the form itself is that parent.
    QCOMPARE(widget->parentWidget(), &form);
    QCOMPARE(widget->geometry(), geometry);
}

void TestApp::fileListColumns()
{
    TPrincipalForm form;
    QHeaderView *header = form.ListView1->header();
    QAbstractItemModel *model = form.ListView1->model();
    QStringList captions;
    QList<int> widths;
    QList<Qt::Alignment> alignments;
    for (int column = 0; column < header->count(); ++column) {
        captions << model->headerData(column, Qt::Horizontal).toString();
        widths << header->sectionSize(column);
        alignments << form.ListView1->Items()->column(column).Alignment;
    }
    QCOMPARE(captions, QStringList({"Nom", "Taille", "Type", "Date de modification"}));
    // The widths add up to 558, which leaves 21 of the list's 579 pixels free. Widening a column
    // beyond that makes the columns wider than the list.
    QCOMPARE(widths, QList<int>({210, 75, 153, 120}));
    QCOMPARE(alignments,
        QList<Qt::Alignment>({Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight}));
    QCOMPARE(form.ListView1->Items()->count(), 0);
}

void TestApp::toolbar_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("left");
    // Pictures stand 48 pixels apart from 16 on, so left is 16 + 48 x position: Enregistrer, at
    // position 3, is at 16 + 144 = 160. The numbers in the members' names do not follow this
    // order.
    QTest::newRow("Effacer") << 0 << "Effacer"
                             << "Image17" << 16;
    QTest::newRow("Rafraîchir") << 1 << "Rafraîchir"
                                << "Image6" << 64;
    QTest::newRow("Copier") << 2 << "Copier"
                            << "Image1" << 112;
    QTest::newRow("Enregistrer") << 3 << "Enregistrer"
                                 << "Image8" << 160;
    QTest::newRow("Exporter") << 4 << "Exporter"
                              << "Image2" << 208;
    QTest::newRow("Imprimer") << 5 << "Imprimer"
                              << "Image3" << 256;
    QTest::newRow("A propos") << 6 << "A propos"
                              << "Image4" << 304;
    QTest::newRow("Aide") << 7 << "Aide"
                          << "Image10" << 352;
    QTest::newRow("Quitter") << 8 << "Quitter"
                             << "Image5" << 400;
}

void TestApp::toolbar()
{
    QFETCH(int, position);
    QFETCH(QString, caption);
    QFETCH(QString, picture);
    QFETCH(int, left);
    TPrincipalForm form;
    // Ties the names in the table to the form's members. A name absent from the map gives a null
    // pointer, which fails the comparison with the command found on the band.
    const QMap<QString, TImageButton *> members = {
        {"Image17", form.Image17},
        {"Image6", form.Image6},
        {"Image1", form.Image1},
        {"Image8", form.Image8},
        {"Image2", form.Image2},
        {"Image3", form.Image3},
        {"Image4", form.Image4},
        {"Image10", form.Image10},
        {"Image5", form.Image5},
    };
    const QList<TImageButton *> commands = Band(form);
    QCOMPARE(commands.size(), 9);
    // Nothing else stands on the band but the hidden current-folder field.
    QCOMPARE(
        form.GPanel1->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 10);

    TImageButton *command = commands.at(position);
    QCOMPARE(command, members.value(picture));
    // pictureRect() is in the button's own coordinates; adding the button's position gives the
    // band's, which are also the window's because the band starts at (0, 0).
    QCOMPARE(command->pictureRect().translated(command->pos()), QRect(left, 6, 32, 32));
    // A picture is drawn: some of its pixels are opaque, its corners let the gradient through.
    const QImage drawn = command->picture().toImage();
    QCOMPARE(drawn.size(), QSize(32, 32));
    // Two points are tried because a drawing may well be transparent at its exact centre.
    QVERIFY(qAlpha(drawn.pixel(16, 16)) > 0 || qAlpha(drawn.pixel(12, 20)) > 0);
    QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);

    QCOMPARE(command->text(), caption);
    // The caption's box starts 8 pixels left of the picture and is 49 wide against a step of 48,
    // so neighbouring boxes share one column of pixels: the first covers 8 to 56 and the second
    // starts at 56.
    QCOMPARE(command->captionRect().translated(command->pos()), QRect(left - 8, 37, 49, 17));
    // A filled background would paint a plain rectangle over the band's gradient, behind both the
    // picture and the caption.
    QVERIFY(!command->autoFillBackground());
    // Measured with the button's real font, so a larger font or a longer caption fails here before
    // it is cut off on screen; the failure message gives the width found.
    const int width = QFontMetrics(command->font()).horizontalAdvance(caption);
    QVERIFY2(width <= 49, qPrintable(QStringLiteral("%1 pixels wide").arg(width)));
    QVERIFY(QFontMetrics(command->font()).height() <= 17);
}

void TestApp::onlyPicturesRunCommands_data()
{
    QTest::addColumn<bool>("onPicture");
    QTest::newRow("click on the picture asks") << true;
    QTest::newRow("click on the caption does nothing") << false;
}

void TestApp::onlyPicturesRunCommands()
{
    QFETCH(bool, onPicture);
    TPrincipalForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Answering no keeps the program running. In the caption's row no box should come, and the
    // answer simply stays unused.
    ModalAnswers answering(
        {[](QWidget *box) { ClickButton("&Non")(qobject_cast<QMessageBox *>(box)); }});
    TImageButton *quitter = form.Image5;
    const QRect target = onPicture ? quitter->pictureRect() : quitter->captionRect();
    // The click goes where the user would make it: to whatever widget lies under that point.
    const QPoint at = quitter->mapTo(&form, target.center());
    // Looking up the widget under the point, instead of clicking the button directly, also catches
    // another widget lying over the picture or caption. The point is then turned back into that
    // widget's coordinates, which mouseClick() expects.
    QWidget *under = form.childAt(at);
    QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(&form, at));
    QCOMPARE(answering.answered(), onPicture);
}

void TestApp::currentFolderField()
{
    TPrincipalForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLineEdit *field = form.EditREPERTOIRE;
    QCOMPARE(field->text(), QString());
    QVERIFY(field->isReadOnly());
    QCOMPARE(field->focusPolicy(), Qt::NoFocus);
    // It sits on the band beyond its right edge, where it is never seen.
    QCOMPARE(field->parentWidget(), form.GPanel1);
    // 810 is 16 pixels past the band's width of 794, so the parent clips the whole field.
    QCOMPARE(field->pos(), QPoint(810, 20));
    // A window that is not shown has an empty visible region for all its children, so this proves
    // something only because the form was shown first.
    QVERIFY(field->visibleRegion().isEmpty());
    // Tabbing through the window never lands on it.
    for (int step = 0; step < 10; ++step) {
        QTest::keyClick(&form, Qt::Key_Tab);
        QVERIFY(!field->hasFocus());
    }
}

void TestApp::effacerRemovesRowsOnly()
{
    TPrincipalForm form;
    AddRows(form.ListView1, {"b.txt", "a.txt", "c.txt"});
    form.EStatusBar1->setCaption(QStringLiteral("/tmp/docs 3 fichier(s)"));
    form.EditREPERTOIRE->setText(QStringLiteral("/tmp/docs"));
    for (int click = 0; click < 2; ++click) { // the second one clears an empty list
        // Given no position, mouseClick() hits the middle of the button. The event goes straight
        // to the widget, so the form need not be shown.
        QTest::mouseClick(form.Image17, Qt::LeftButton);
        QCOMPARE(form.ListView1->Items()->count(), 0);
        QCOMPARE(form.EStatusBar1->Caption(), QStringLiteral("/tmp/docs 3 fichier(s)"));
        QCOMPARE(form.EditREPERTOIRE->text(), QStringLiteral("/tmp/docs"));
    }
}

void TestApp::rafraichirKeepsRows()
{
    TPrincipalForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    AddRows(form.ListView1, {"b.txt", "a.txt"});
    form.EStatusBar1->setCaption(QStringLiteral("/tmp/docs 2 fichier(s)"));
    QTest::mouseClick(form.Image6, Qt::LeftButton);
    // The rows were made by hand, so a command that read a folder again would lose them. Both must
    // still be there, in the order of their names although they were added the other way round.
    QCOMPARE(Captions(form.ListView1), QStringList({"a.txt", "b.txt"}));
    QCOMPARE(form.EStatusBar1->Caption(), QStringLiteral("/tmp/docs 2 fichier(s)"));
}

void TestApp::confirmDlgCentredOverWindow_data()
{
    QTest::addColumn<QPoint>("windowPlace");
    QTest::addColumn<int>("expectedLeft"); // -1: centred, computed from the box's size
    QTest::addColumn<int>("expectedTop");
    QTest::newRow("centred") << QPoint(3, 13) << -1 << -1;
    // Frame aside, the centred left edge is -700 + (794 - width) / 2, or -303 less half the box's
    // width: negative whatever the box's size, hence 0. In the next row the top is likewise -253
    // less half its height.
    QTest::newRow("window far left: left clamped") << QPoint(-700, 13) << 0 << -1;
    QTest::newRow("window far up: top clamped") << QPoint(3, -540) << -1 << 0;
    QTest::newRow("window far up and left") << QPoint(-700, -540) << 0 << 0;
}

void TestApp::confirmDlgCentredOverWindow()
{
    QFETCH(QPoint, windowPlace);
    QFETCH(int, expectedLeft);
    QFETCH(int, expectedTop);
    TPrincipalForm form;
    form.move(windowPlace);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    const QString message = QStringLiteral("Voulez-vous vraiment continuer ?   ");
    QRect box;
    QString shown;
    ModalAnswers answering({[&](QWidget *dialog) {
        // Everything is read before the button is clicked, because the click closes the box and
        // lets ConfirmDlg() return.
        box = dialog->frameGeometry();
        shown = qobject_cast<QMessageBox *>(dialog)->text();
        ClickButton("&Oui")(qobject_cast<QMessageBox *>(dialog));
    }});
    QCOMPARE(int(form.ConfirmDlg(message)), 6);
    QCOMPARE(shown, message);
    const QRect window = form.frameGeometry();
    const int left = window.left() + (window.width() - box.width()) / 2;
    const int top = window.top() + (window.height() - box.height()) / 2;
    QCOMPARE(box.left(), expectedLeft < 0 ? left : expectedLeft);
    QCOMPARE(box.top(), expectedTop < 0 ? top : expectedTop);
    // A row that expects 0 proves the clamping only if plain centring would have gone below 0;
    // otherwise a change in the box's size could make it pass for the wrong reason.
    QVERIFY(expectedLeft < 0 || left < 0);
    QVERIFY(expectedTop < 0 || top < 0);
}

void TestApp::quitter_data()
{
    QTest::addColumn<std::function<void(QMessageBox *)>>("answer");
    QTest::addColumn<int>("status");
    QTest::newRow("Oui ends the program") << ClickButton("&Oui") << 0;
    QTest::newRow("Non goes on") << ClickButton("&Non") << WentOn;
    // Escape and closing the box must count as no, not as yes. The lambda is wrapped by hand
    // because a table accepts just the exact type of its column, and a bare lambda has a type of
    // its own.
    QTest::newRow("Escape goes on") << std::function<void(QMessageBox *)>([](QMessageBox *box) {
        QTest::keyClick(box, Qt::Key_Escape);
    }) << WentOn;
    QTest::newRow("box closed goes on")
        << std::function<void(QMessageBox *)>([](QMessageBox *box) { box->close(); }) << WentOn;
}

void TestApp::quitter()
{
    QFETCH(std::function<void(QMessageBox *)>, answer);
    QFETCH(int, status);
    TPrincipalForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    AddRows(form.ListView1, {"a.txt"});

    QString question;
    QString caption;
    ModalAnswers answering({[&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        question = box->text();
        caption = box->windowTitle();
        answer(box);
    }});
    // An answer that ends the program gives 0. After any other answer the loop is still running,
    // and the fallback exit gives 42.
    QCOMPARE(RunEventLoop([&] { QTest::mouseClick(form.Image5, Qt::LeftButton); }), status);
    QCOMPARE(caption, QStringLiteral("Confirmation"));
    QCOMPARE(question, QStringLiteral("Voulez-vous vraiment quitter le programme ?        "));
    // The question has 43 characters and 8 trailing blanks, 51 in all; the count guards the
    // blanks, which are easily lost in an edit.
    QCOMPARE(question.size(), 51);
    // Whatever the answer, nothing else changed.
    QCOMPARE(Captions(form.ListView1), QStringList {"a.txt"});
}

void TestApp::closingTheWindowEndsTheProgram_data()
{
    QTest::addColumn<bool>("otherRefusesToClose");
    QTest::newRow("another window open") << false;
    // In Qt 6 QCoreApplication::quit() first asks the open windows to close and gives up if one
    // refuses; this row checks that such a window cannot keep the program alive.
    QTest::newRow("another window that will not close") << true;
}

void TestApp::closingTheWindowEndsTheProgram()
{
    QFETCH(bool, otherRefusesToClose);
    TPrincipalForm form;
    form.show();
    StubbornWindow other(otherRefusesToClose); // another window, as the help window may be
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Qt's default is to quit when the last visible window closes. Another one is still open here,
    // so a status of 0 has to come from the main window's own closing.
    QCOMPARE(RunEventLoop([&] { form.close(); }), 0);
    QVERIFY(!form.isVisible());
}

void TestApp::saveDialogPlacement_data()
{
    QTest::addColumn<QPoint>("windowPlace");
    QTest::addColumn<bool>("htmlDialog");
    // The offscreen screen is 800 x 600.
    const QList<QPair<const char *, QPoint>> places = {
        {"inside the screen", QPoint(3, 13)},
        {"near the bottom right corner", QPoint(600, 400)},
        {"past the right edge", QPoint(900, 13)},
        {"past the top left corner", QPoint(-300, -200)},
    };
    for (const auto &[name, place] : places) {
        // Both dialogs go through the four places, which makes eight rows.
        QTest::addRow("text dialog, window %s", name) << place << false;
        QTest::addRow("HTML dialog, window %s", name) << place << true;
    }
}

void TestApp::saveDialogPlacement()
{
    QFETCH(QPoint, windowPlace);
    QFETCH(bool, htmlDialog);
    TPrincipalForm form;
    form.move(windowPlace);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.EditREPERTOIRE->setText(QDir::tempPath());
    QPoint placed;
    AfterPlacing noting(&placed);
    // Read from the window once shown, not computed from windowPlace, since the platform may have
    // moved it. A frame at (3, 13) gives (153, 168).
    const QPoint expected = form.frameGeometry().topLeft() + QPoint(150, 155);

    for (int opening = 0; opening < 2; ++opening) { // placed again when moved meanwhile
        QPoint shownAt;
        QString title;
        ModalAnswers answering({[&](QWidget *shown) {
            shownAt = shown->frameGeometry().topLeft();
            title = shown->windowTitle();
            // Moving the dialog away before it closes means that a second opening that merely
            // reused the last position would show at (5, 5) and fail.
            shown->move(5, 5);
            qobject_cast<QDialog *>(shown)->reject();
        }});
        // Reset before each opening, so that a handler that was not called the second time cannot
        // pass on the first one's position.
        placed = QPoint(-1, -1);
        htmlDialog ? form.Image2Click() : form.Image8Click();
        QVERIFY(answering.allGiven());
        QCOMPARE(title,
            htmlDialog ? QStringLiteral(" Exporter la liste de fichiers ")
                       : QStringLiteral(" Enregistrer la liste de fichiers "));
        QCOMPARE(placed, expected);
        // The offscreen platform pushes a window placed above or left of the screen back by
        // its frame; a real X server leaves it where it was put.
        if (expected.x() >= 0 && expected.y() >= 0)
            QCOMPARE(shownAt, expected);
    }
}

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    // Has to come before the tests: programLocaleIsTheDefault() reads the locale it leaves behind,
    // and the windows are built under it.
    PrepareApplication(application);
    TestApp test;
    // qExec() answers the number of failed tests, so the process ends with 0 when all have passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app.moc"
