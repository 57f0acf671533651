/*
 * Checks the toolkit's error boxes, message and save dialogs, status bar, gradient panel and
 * clickable picture by driving real widgets through Qt Test. A modal window blocks the call that
 * opens it, so a test first sets up a ModalAnswer whose callback gets the open window, copies what
 * is needed into local variables and ends it. The checks then run on those copies once the
 * blocking call has returned. Slots ending in _data supply the rows that the slot of the same base
 * name fetches. The entry point builds the application and sets the French locale before the tests
 * run.
 */
#include "modalanswer.h"
#include "tapplication.h"
#include "testatusbar.h"
#include "tgpanel.h"
#include "thandler.h"
#include "timage.h"
#include "tlocaleforms.h"
#include "tmessagedialog.h"
#include "tsavedialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QListView>
#include <QProxyStyle>
#include <QPushButton>
#include <QTemporaryDir>
#include <QFileSystemModel>
#include <QtTest>

#include <stdexcept>

// Lets a std::function be stored in a QVariant, which the columns of a data table and QFETCH need
// for any type they carry.
Q_DECLARE_METATYPE(std::function<void()>)
Q_DECLARE_METATYPE(std::function<void(QMessageBox *)>)

// A control with one event, as a toolbar picture has its click.
class Sender : public QObject
{
    Q_OBJECT
signals:
    void fired();
};

namespace {

// What an error box showed, read while it was open.
struct BoxSeen
{
    QString title;
    QString text;
    // These defaults differ from the Critical icon and plain text the tests expect, so a box that
    // was never read fails the comparisons.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
};

// Answers the next message box with OK, keeping what it showed.
struct ErrorBoxAnswer
{
    // Declared before the answer that writes to it, so it is built first and destroyed last. The
    // callback holds this object's address, so an instance must stay where it was made.
    BoxSeen seen;
    ModalAnswer answer {[this](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        // A window of another kind is closed so that the blocked caller returns; what was seen
        // then keeps its defaults and the test fails on them instead of hanging.
        if (!box) {
            dialog->close();
            return;
        }
        // Read before the click below, which ends the box.
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
            box->textFormat()};
        box->button(QMessageBox::Ok)->click();
    }};
};

// An object whose event handling fails, as a paint or key override might.
class FailingObject : public QObject
{
public:
    // Throws for the User event alone; other events take the usual path, so the object can live
    // and die normally.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Événement refusé");
        return QObject::event(event);
    }
};

// The ink of a grabbed widget: the columns holding pixels clearly darker than its background.
QVector<int> InkColumns(const QImage &image, int from, int to)
{
    QVector<int> columns;
    // One pixel near the top, in the middle column, stands for the background, so the picture must
    // have no ink there.
    const QRgb background = image.pixel(image.width() / 2, 1);
    for (int x = from; x < to; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // The margin of 60 grey levels leaves out faint edges of smoothed text: on a
            // background of 240, a pixel counts from 179 down.
            if (qGray(image.pixel(x, y)) + 60 < qGray(background)) {
                columns.append(x);
                // One dark pixel is enough. Each column is listed once, in rising order, so the
                // first and last entries are the edges of the ink.
                break;
            }
        }
    }
    return columns;
}

// The application's style as a desktop with the given button order would make it.
class DesktopStyle
{
public:
    // The application takes ownership of the style given to it, so it is not deleted here. The
    // change reaches every widget of the process until the destructor runs.
    explicit DesktopStyle(int buttonLayout)
    {
        QApplication::setStyle(new LayoutStyle(buttonLayout));
    }
    // Runs on an early return from a failed check too, so one row's button order doesn't leak into
    // the next test.
    ~DesktopStyle() { QApplication::setStyle(QStringLiteral("Fusion")); }

private:
    class LayoutStyle : public QProxyStyle
    {
    public:
        explicit LayoutStyle(int layout)
            : QProxyStyle(QStringLiteral("Fusion"))
            , m_layout(layout)
        {
        }
        int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
            QStyleHintReturn *returnData) const override
        {
            // QDialogButtonBox asks the style for this hint to order its buttons; answering it
            // alone changes the order and leaves the rest to Fusion.
            if (hint == SH_DialogButtonLayout)
                return m_layout;
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }

    private:
        int m_layout;
    };
};

// Reads the rows under the view's root, that is, what the dialog shows after filtering, not what
// the folder holds. The file model loads in the background, so a caller has to ask repeatedly
// until the list is complete.
QStringList ListedNames(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    // Plain string order puts capitals before small letters, so "Notes.Txt" comes before
    // "liste.txt"; expected lists must follow it.
    names.sort();
    return names;
}

// Creates an empty file, or empties an existing one. On failure QVERIFY2 returns from this
// function alone: the test is marked failed, but its caller goes on.
void Touch(const QString &path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
}

} // namespace

// Qt Test runs each private slot as a test, in the order declared, except the _data ones, which it
// calls to fill the table of their test.
class TestToolkit : public QObject
{
    Q_OBJECT
private slots:
    void errorBoxText_data();
    void errorBoxText();
    void failingHandlerShowsErrorBox_data();
    void failingHandlerShowsErrorBox();
    void failingHandlerStopsWhereItFailed();
    void failingEventShowsErrorBox();

    void centredPlace_data();
    void centredPlace();
    void messageDialogAnswers_data();
    void messageDialogAnswers();
    void messageDialogLooks_data();
    void messageDialogLooks();
    void messageDialogCentredOverParent_data();
    void messageDialogCentredOverParent();

    void saveDialogShowsDescriptionAsGiven();
    void saveDialogPatternIgnoresCase();
    void saveDialogTypesInFrench();
    void saveDialogInitialFolder_data();
    void saveDialogInitialFolder();
    void defaultSuffix_data();
    void defaultSuffix();
    void saveDialogAddsDefaultExtension_data();
    void saveDialogAddsDefaultExtension();
    void saveDialogLeavesReplacingToTheProgram();
    void saveDialogRunsOnShowBeforeItAppears();
    void saveDialogOpensAfterAFailingShowHandler();

    void statusBarClockBlankBeforeFirstTick();
    void statusBarClockReadsDateAndTime();
    void statusBarClockFollowsSeconds();
    void statusBarSections();

    void gradientPanel();
    void imageClicks_data();
    void imageClicks();
};

void TestToolkit::errorBoxText_data()
{
    // The rows fit one rule: a full stop is added when the last character's code is greater than
    // that of the full stop, 46. So "?" (63) and "é" (233) get one, although the first already
    // ends a sentence.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ends in a letter") << "Accès refusé"
                                      << "Accès refusé.";
    QTest::newRow("ends in an accented letter") << "Opération annulée"
                                                << "Opération annulée.";
    QTest::newRow("ends in a digit") << "Erreur 5"
                                     << "Erreur 5.";
    QTest::newRow("ends in a question mark") << "Quoi ?"
                                             << "Quoi ?.";
    // The slash (47) comes just after the full stop (46), so it is the nearest character that
    // still gets one.
    QTest::newRow("ends in a slash") << "/tmp/"
                                     << "/tmp/.";
    QTest::newRow("ends in a full stop") << "Fini."
                                         << "Fini.";
    // "!" (33), ")" (41), "," (44) and "-" (45) lie below the full stop (46).
    QTest::newRow("ends in an exclamation mark") << "Stop !"
                                                 << "Stop !";
    QTest::newRow("ends in a closing parenthesis") << "Erreur (5)"
                                                   << "Erreur (5)";
    QTest::newRow("ends in a hyphen") << "a-"
                                      << "a-";
    QTest::newRow("ends in a blank") << "Texte "
                                     << "Texte ";
    // With no last character to compare, nothing is added.
    QTest::newRow("empty") << ""
                           << "";
}

void TestToolkit::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

void TestToolkit::failingHandlerShowsErrorBox_data()
{
    QTest::addColumn<std::function<void()>>("handler");
    QTest::addColumn<QString>("shown");
    // The exception carries bytes, not a QString, so this row also checks that they are decoded as
    // UTF-8.
    QTest::newRow("French message")
        << std::function<void()>([] { throw std::runtime_error("Accès refusé"); })
        << QStringLiteral("Accès refusé.");
    // A file name may hold markup characters; they are shown, not interpreted.
    QTest::newRow("message with markup")
        << std::function<void()>([] { throw std::runtime_error("<b>a&b</b>"); })
        << QStringLiteral("<b>a&b</b>.");
    // An int has no message to read, so a general text is expected in its place, with the full
    // stop added.
    QTest::newRow("not a standard exception")
        << std::function<void()>([] { throw 42; }) << QStringLiteral("Erreur inconnue.");
}

void TestToolkit::failingHandlerShowsErrorBox()
{
    QFETCH(std::function<void()>, handler);
    QFETCH(QString, shown);
    Sender sender;
    // The handler is called with the sender as a typed pointer; the row's function takes no
    // argument, so the lambda drops it.
    ConnectHandler(&sender, &Sender::fired, &sender, [handler](Sender *) { handler(); });

    // Must exist before the signal: the box opens inside the emit, which returns once the box is
    // closed.
    ErrorBoxAnswer box;
    emit sender.fired();
    QVERIFY(box.answer.answered());
    QCOMPARE(box.seen.title, QStringLiteral("LISTORAMA 1.5"));
    QCOMPARE(box.seen.icon, QMessageBox::Critical);
    QCOMPARE(box.seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Plain text is what keeps "<b>a&b</b>" readable as typed; with automatic detection Qt could
    // take it for markup.
    QCOMPARE(box.seen.format, Qt::PlainText);
    QCOMPARE(box.seen.text, shown);
}

void TestToolkit::failingHandlerStopsWhereItFailed()
{
    QStringList done;
    Sender sender;
    ConnectHandler(&sender, &Sender::fired, &sender, [&done](Sender *) {
        done << "before";
        throw std::runtime_error("Échec");
        // The throw above leaves the handler, so this word must be missing from the list compared
        // below.
        done << "after";
    });
    ErrorBoxAnswer box;
    emit sender.fired();
    QCOMPARE(done, QStringList {"before"});

    // The program goes on: the same command runs again and fails the same way.
    ErrorBoxAnswer again;
    // The emit returning normally the first time shows that the exception was stopped on the way;
    // this second one shows that the connection survived it.
    emit sender.fired();
    QCOMPARE(done, QStringList({"before", "before"}));
    QCOMPARE(again.seen.text, QStringLiteral("Échec."));
}

void TestToolkit::failingEventShowsErrorBox()
{
    FailingObject failing;
    ErrorBoxAnswer box;
    QEvent event(QEvent::User);
    // The exception must not come out of sendEvent, and the failed event counts as not handled,
    // hence false. This event stays on the stack, since sendEvent doesn't take ownership.
    QVERIFY(!QCoreApplication::sendEvent(&failing, &event));
    QCOMPARE(box.seen.title, QStringLiteral("LISTORAMA 1.5"));
    QCOMPARE(box.seen.icon, QMessageBox::Critical);
    QCOMPARE(box.seen.text, QStringLiteral("Événement refusé."));

    // Events posted afterwards still reach their receivers through the event loop.
    ErrorBoxAnswer second;
    // Unlike sendEvent, postEvent takes ownership and deletes the event after delivery, so it has
    // to come from the heap.
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    // The posted event is delivered while this macro runs the event loop, so the box opens and is
    // answered during the wait.
    QTRY_VERIFY(second.answer.answered());
    QCOMPARE(second.seen.text, QStringLiteral("Événement refusé."));
}

void TestToolkit::centredPlace_data()
{
    QTest::addColumn<QRect>("over");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("place");
    // Half the difference is added to the window's corner: 100 + (800 - 300) / 2 = 350 and 50 +
    // (600 - 120) / 2 = 290.
    QTest::newRow("centred") << QRect(100, 50, 800, 600) << QSize(300, 120) << QPoint(350, 290);
    // (800 - 301) / 2 is 249, giving 349, and (600 - 121) / 2 is 239, giving 289.
    QTest::newRow("odd differences halved toward zero")
        << QRect(100, 50, 800, 600) << QSize(301, 121) << QPoint(349, 289);
    // A negative odd difference tells the two ways of rounding apart: (200 - 401) / 2 is -100
    // toward zero, giving 200, where rounding down would give 199.
    QTest::newRow("wider than the window")
        << QRect(300, 200, 200, 100) << QSize(401, 120) << QPoint(200, 190);
    // -700 + 250 is -450, which is raised to 0 so that the box doesn't start off the left of the
    // screen; the height is placed as usual.
    QTest::newRow("left clamped") << QRect(-700, 50, 800, 600) << QSize(300, 120) << QPoint(0, 290);
    QTest::newRow("top clamped") << QRect(100, -500, 800, 600) << QSize(300, 120) << QPoint(350, 0);
    // (-1 - 300) / 2 is -150 halved toward zero, and 0 once clamped; halved toward minus
    // infinity it would be -151, clamped to 0 too, so this row shows the clamp only.
    QTest::newRow("both clamped") << QRect(-1, -1, 0, 0) << QSize(300, 120) << QPoint(0, 0);
}

void TestToolkit::centredPlace()
{
    QFETCH(QRect, over);
    QFETCH(QSize, size);
    QFETCH(QPoint, place);
    QCOMPARE(CentredPlace(over, size), place);
}

void TestToolkit::messageDialogAnswers_data()
{
    QTest::addColumn<std::function<void(QMessageBox *)>>("answer");
    QTest::addColumn<int>("result");
    // Builds an answer that clicks the button with this exact text, ampersand included. The
    // pointer is kept, not the characters, so it must be given a string literal.
    auto button = [](const char *text) {
        return [text](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons())
                if (b->text() == QLatin1String(text))
                    b->click();
        };
    };
    QTest::newRow("Oui clicked") << std::function<void(QMessageBox *)>(button("&Oui")) << 6;
    QTest::newRow("Non clicked") << std::function<void(QMessageBox *)>(button("&Non")) << 7;
    QTest::newRow("Enter takes the default Oui") << std::function<void(QMessageBox *)>(
        [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); })
                                                 << 6;
    // Escape and closing the box are told apart: Escape gives the 7 of Non, while the close in the
    // last row gives 2.
    QTest::newRow("Escape takes Non") << std::function<void(QMessageBox *)>([](QMessageBox *box) {
        QTest::keyClick(box, Qt::Key_Escape);
    }) << 7;
    // The ampersand in "&Oui" makes O its access letter, reached with Alt.
    QTest::newRow("access letter O") << std::function<void(QMessageBox *)>([](QMessageBox *box) {
        QTest::keyClick(box, Qt::Key_O, Qt::AltModifier);
    }) << 6;
    QTest::newRow("box closed") << std::function<void(QMessageBox *)>([](QMessageBox *box) {
        box->close();
    }) << 2;
}

void TestToolkit::messageDialogAnswers()
{
    QFETCH(std::function<void(QMessageBox *)>, answer);
    QFETCH(int, result);
    TMessageDialog dialog(QStringLiteral("Continuer ?"));
    // Set up before run(), which doesn't return until the box has been answered.
    ModalAnswer answering([&](QWidget *box) { answer(qobject_cast<QMessageBox *>(box)); });
    QCOMPARE(dialog.run(), result);
}

void TestToolkit::messageDialogLooks_data()
{
    QTest::addColumn<int>("desktopLayout");
    QTest::newRow("Windows order") << int(QDialogButtonBox::WinLayout);
    QTest::newRow("KDE order") << int(QDialogButtonBox::KdeLayout);
    QTest::newRow("GNOME order, affirmative last") << int(QDialogButtonBox::GnomeLayout);
    QTest::newRow("macOS order") << int(QDialogButtonBox::MacLayout);
}

void TestToolkit::messageDialogLooks()
{
    QFETCH(int, desktopLayout);
    // Comes before the dialog so that the dialog is laid out under this style, and is destroyed
    // after it, so Fusion returns once the dialog is gone.
    DesktopStyle desktop(desktopLayout);
    // The trailing blanks are part of the check: the text is compared whole below, so trimming it
    // would fail.
    const QString message = QStringLiteral("Voulez-vous vraiment continuer ?        ");
    TMessageDialog dialog(message);
    QStringList buttons;
    int gapLeft = -1;
    int gapRight = -1;
    ModalAnswer answering([&](QWidget *box) {
        auto *buttonBox = box->findChild<QDialogButtonBox *>();
        QList<QAbstractButton *> shown = buttonBox->buttons();
        // The button box doesn't list its buttons by place, so they are sorted by their left edge
        // to read them as the user does.
        std::sort(shown.begin(), shown.end(),
            [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
        for (QAbstractButton *button : shown)
            buttons << button->text();
        // Both gaps are measured in the box's own coordinates, while it is open and laid out. In a
        // box 300 wide with buttons from 60 to 240, each gap would be 60.
        gapLeft = shown.first()->mapTo(box, QPoint(0, 0)).x();
        gapRight = box->width() - shown.last()->mapTo(box, QPoint(shown.last()->width(), 0)).x();
        box->close();
    });
    dialog.run();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Confirmation"));
    QCOMPARE(dialog.icon(), QMessageBox::Question);
    QCOMPARE(dialog.text(), message);
    QCOMPARE(dialog.textFormat(), Qt::PlainText);
    // The same order is expected in every row, so the desktop's own button order must have no
    // effect.
    QCOMPARE(buttons, QStringList({"&Oui", "&Non"}));
    // Centred under the text: the same margin on each side, give or take a rounding pixel.
    QVERIFY2(qAbs(gapLeft - gapRight) <= 1,
        qPrintable(QStringLiteral("left %1, right %2").arg(gapLeft).arg(gapRight)));
}

void TestToolkit::messageDialogCentredOverParent_data()
{
    QTest::addColumn<QPoint>("windowPlace");
    QTest::newRow("inside the screen") << QPoint(40, 30);
    QTest::newRow("near the bottom right corner") << QPoint(700, 520);
    // Without a window frame, the left would be -600 + (794 - w) / 2, at most -203 for a box of
    // any width w, so this row also meets the clamp to 0.
    QTest::newRow("far up and left") << QPoint(-600, -500);
}

void TestToolkit::messageDialogCentredOverParent()
{
    QFETCH(QPoint, windowPlace);
    QWidget window;
    window.resize(794, 574);
    window.move(windowPlace);
    window.show();
    // The frame's size is known once the window is really on screen, and the box's place is worked
    // out from that frame.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    TMessageDialog dialog(QStringLiteral("Continuer ?"), &window);
    QRect shownAt;
    ModalAnswer answering([&](QWidget *box) {
        shownAt = box->frameGeometry();
        box->close();
    });
    dialog.run();
    // The expected place comes from CentredPlace itself, whose arithmetic has its own test; what
    // is checked here is that the box is put there, frame included.
    QCOMPARE(shownAt.topLeft(), CentredPlace(window.frameGeometry(), shownAt.size()));
}

void TestToolkit::saveDialogShowsDescriptionAsGiven()
{
    TSaveDialog dialog;
    // The description must come through unchanged, leading blank and capitals included, with the
    // pattern given separately and not read from the parentheses.
    dialog.setFilterEntry(QStringLiteral(" Fichiers Texte (*.TXT)"), QStringLiteral("*.txt"));
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QCOMPARE(types->count(), 1);
    QCOMPARE(types->currentText(), QStringLiteral(" Fichiers Texte (*.TXT)"));
}

void TestToolkit::saveDialogPatternIgnoresCase()
{
    QTemporaryDir folder;
    // Three names match in differing case. "liste.csv" has another extension, and "txt" has no
    // dot, so "*.txt" must leave both out.
    for (const char *name : {"liste.txt", "LISTE.TXT", "Notes.Txt", "liste.csv", "txt"})
        Touch(folder.filePath(QString::fromLatin1(name)));

    TSaveDialog dialog;
    dialog.setFilterEntry(QStringLiteral(" Fichiers Texte (*.TXT)"), QStringLiteral("*.txt"));
    dialog.setInitialDir(folder.path());
    dialog.show();
    QTRY_COMPARE(ListedNames(dialog), QStringList({"LISTE.TXT", "Notes.Txt", "liste.txt"}));
    // A save dialog of this program has no places bar.
    QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("sidebar"))->isVisible());
}

void TestToolkit::saveDialogTypesInFrench()
{
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Photos")));
    Touch(folder.filePath(QStringLiteral("liste.txt")));
    Touch(folder.filePath(QStringLiteral("inconnu.qqq")));

    TSaveDialog dialog;
    dialog.setInitialDir(folder.path());
    dialog.show();
    auto *model = dialog.findChild<QFileSystemModel *>();
    QVERIFY(model);
    // Takes the row of the entry, then column 2 of that row under the folder, which is where
    // QFileSystemModel gives the type.
    const auto typeOf = [&](const QString &name) {
        return model->index(model->index(folder.filePath(name)).row(), 2,
                            model->index(folder.path())).data().toString();
    };
    // This first check waits, because the model reads the folder in the background; the two after
    // it read at once.
    QTRY_COMPARE(typeOf(QStringLiteral("Photos")), QStringLiteral("Dossier"));
    QCOMPARE(typeOf(QStringLiteral("liste.txt")), QStringLiteral("document texte brut"));
    QCOMPARE(typeOf(QStringLiteral("inconnu.qqq")), QStringLiteral("Fichier"));
}

void TestToolkit::saveDialogInitialFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("opened");
    QTest::newRow("a folder") << QDir::tempPath() << QDir::tempPath();
    QTest::newRow("the root") << "/"
                              << "/";
    // A name that isn't a folder opens the home folder, just as an empty one does.
    QTest::newRow("a virtual node's name") << "Ordinateur" << QDir::homePath();
    QTest::newRow("empty") << "" << QDir::homePath();
}

void TestToolkit::saveDialogInitialFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, opened);
    TSaveDialog dialog;
    dialog.setInitialDir(folder);
    dialog.setFileName(QStringLiteral("Ordinateur.txt"));
    QCOMPARE(dialog.directory().absolutePath(), opened);
    // QDir::filePath doesn't double the separator, so at the root the expected name is
    // "/Ordinateur.txt".
    QCOMPARE(dialog.FileName(), QDir(opened).filePath(QStringLiteral("Ordinateur.txt")));
}

void TestToolkit::defaultSuffix_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("suffix");
    // A default extension may be given as a pattern, with a dot or bare; each form must come down
    // to the letters after the dot.
    QTest::newRow("pattern") << "*.txt"
                             << "txt";
    QTest::newRow("dotted") << ".htm"
                            << "htm";
    QTest::newRow("bare") << "htm"
                          << "htm";
    QTest::newRow("none") << ""
                          << "";
}

void TestToolkit::defaultSuffix()
{
    QFETCH(QString, extension);
    QFETCH(QString, suffix);
    QCOMPARE(DefaultSuffix(extension), suffix);
}

void TestToolkit::saveDialogAddsDefaultExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("no extension") << "liste"
                                  << "liste.txt";
    // A name that already has an extension is left alone whatever its case, so this must not
    // become "liste.TXT.txt".
    QTest::newRow("extension in capitals kept") << "liste.TXT"
                                                << "liste.TXT";
    QTest::newRow("other extension kept") << "liste.csv"
                                          << "liste.csv";
}

void TestToolkit::saveDialogAddsDefaultExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QTemporaryDir folder;
    TSaveDialog dialog;
    dialog.setFilterEntry(QStringLiteral(" Fichiers Texte (*.TXT)"), QStringLiteral("*.txt"));
    dialog.setDefaultExt(QStringLiteral("*.txt"));
    dialog.setInitialDir(folder.path());
    dialog.setFileName(typed);
    // QFileDialog keeps accept() protected, but it is public and virtual in QDialog, so calling it
    // through that type runs the file dialog's own version, as its Save button does.
    ModalAnswer answering([](QWidget *shown) { qobject_cast<QDialog *>(shown)->accept(); });
    QVERIFY(dialog.Execute());
    QCOMPARE(dialog.FileName(), folder.filePath(chosen));
}

void TestToolkit::saveDialogLeavesReplacingToTheProgram()
{
    // The program asks, once, about the file it writes, which may not be the name chosen.
    QTemporaryDir folder;
    Touch(folder.filePath(QStringLiteral("liste.txt")));
    TSaveDialog dialog;
    dialog.setInitialDir(folder.path());
    dialog.setFileName(QStringLiteral("liste.txt"));

    QStringList questions;
    ModalAnswer confirming([&](QWidget *shown) {
        // Waits for a question that accept() might open. It is set up first because such a box
        // would block inside accept(), and it records the text so that the list below shows
        // whether anything was asked.
        ModalAnswer replying([&](QWidget *box) {
            questions << qobject_cast<QMessageBox *>(box)->text();
            box->close();
        });
        qobject_cast<QDialog *>(shown)->accept();
        // If accept() left the dialog open, rejecting it lets Execute() return false and the test
        // fail instead of waiting for ever.
        if (shown->isVisible())
            qobject_cast<QDialog *>(shown)->reject();
    });
    QVERIFY(dialog.Execute());
    QCOMPARE(questions, QStringList());
    QCOMPARE(dialog.FileName(), folder.filePath(QStringLiteral("liste.txt")));
}

void TestToolkit::saveDialogRunsOnShowBeforeItAppears()
{
    QWidget window;
    TSaveDialog dialog(&window);
    int calls = 0;
    bool mappedAtCall = true;
    // Runs inside Execute(), so the variables it captures by reference are still alive. A failed
    // QCOMPARE in it leaves the lambda, not the test.
    dialog.OnShow = [&](TSaveDialog *shown) {
        ++calls;
        QCOMPARE(shown, &dialog);
        // The window handle may still be null before the first showing, so it is tested before
        // being asked whether it is exposed.
        mappedAtCall = shown->windowHandle() && shown->windowHandle()->isExposed();
        shown->move(123, 45);
    };
    QPoint shownAt;
    ModalAnswer answering([&](QWidget *shown) {
        shownAt = shown->pos();
        qobject_cast<QDialog *>(shown)->reject();
    });
    QVERIFY(!dialog.Execute());
    QCOMPARE(calls, 1);
    QVERIFY(!mappedAtCall);
    // The place set by the handler must hold when the dialog appears; showing it must not centre
    // or move it again.
    QCOMPARE(shownAt, QPoint(123, 45));
}

void TestToolkit::saveDialogOpensAfterAFailingShowHandler()
{
    TSaveDialog dialog;
    dialog.OnShow = [](TSaveDialog *) { throw std::runtime_error("Placement impossible"); };
    QString error;
    // Kept outside the callback that creates it, because it has to outlive that callback and still
    // be there when the dialog opens.
    std::unique_ptr<ModalAnswer> dialogAnswer;
    ModalAnswer boxAnswer([&](QWidget *box) {
        error = qobject_cast<QMessageBox *>(box)->text();
        // Made while the error box is open, so the two answers are set up in the order in which
        // their windows appear: first the box, then the dialog.
        dialogAnswer = std::make_unique<ModalAnswer>(
            [](QWidget *shown) { qobject_cast<QDialog *>(shown)->reject(); });
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
    });
    QVERIFY(!dialog.Execute());
    QCOMPARE(error, QStringLiteral("Placement impossible."));
    QVERIFY(dialogAnswer && dialogAnswer->answered());
}

void TestToolkit::statusBarClockBlankBeforeFirstTick()
{
    TEStatusBar bar;
    // No event loop has run since the bar was built, so its clock can't have ticked yet.
    QCOMPARE(bar.dateText(), QString());
    QCOMPARE(bar.timeText(), QString());
    QCOMPARE(bar.Caption(), QString());
}

void TestToolkit::statusBarClockReadsDateAndTime()
{
    TEStatusBar bar;
    QTRY_VERIFY(!bar.timeText().isEmpty());
    const QDateTime now = QDateTime::currentDateTime();
    // The tick may lie in the second before this reading.
    QVERIFY2(bar.timeText() == LongTimeText(now.time())
            || bar.timeText() == LongTimeText(now.time().addSecs(-1)),
        qPrintable(bar.timeText()));
    // Going back a second on the full date and time also covers midnight: a tick at 23:59:59 read
    // at 00:00:00 must match the day before.
    QVERIFY2(bar.dateText() == ShortDateText(now.date())
            || bar.dateText() == ShortDateText(now.addSecs(-1).date()),
        qPrintable(bar.dateText()));
}

void TestToolkit::statusBarClockFollowsSeconds()
{
    TEStatusBar bar;
    QTRY_VERIFY(!bar.timeText().isEmpty());
    // Two changes are followed because one would not show that the clock sets itself again after a
    // tick.
    for (int change = 0; change < 2; ++change) {
        const QString before = bar.timeText();
        QTRY_VERIFY(bar.timeText() != before);
        const QTime now = QTime::currentTime();
        QVERIFY2(
            bar.timeText() == LongTimeText(now) || bar.timeText() == LongTimeText(now.addSecs(-1)),
            qPrintable(bar.timeText()));
    }
    // Between two changes of second the clock waits; it never spins on a 0 ms timer.
    auto *clock = bar.findChild<QTimer *>();
    QVERIFY(clock->isActive());
    // A single-shot timer has to be started anew for each tick, so the interval seen here is the
    // wait until the next one.
    QVERIFY(clock->isSingleShot() && clock->interval() > 0);
}

void TestToolkit::statusBarSections()
{
    TEStatusBar bar;
    bar.resize(794, 25);
    bar.setCaption(QStringLiteral("/home/marie 3 fichier(s)"));
    bar.show();
    QTRY_VERIFY(!bar.timeText().isEmpty());
    const QImage image = bar.grab().toImage();
    const int width = image.width();
    const int section = TEStatusBar::SectionWidth;

    // The bar is read in three bands: the date in the first section's width, the time in the last,
    // the caption in what lies between.
    const QVector<int> date = InkColumns(image, 0, section);
    const QVector<int> time = InkColumns(image, width - section, width);
    const QVector<int> caption = InkColumns(image, section, width - section);
    QVERIFY(!date.isEmpty() && !time.isEmpty() && !caption.isEmpty());
    // The caption stands centred in the whole bar.
    const int captionMiddle = (caption.first() + caption.last() + 1) / 2;
    QVERIFY2(qAbs(captionMiddle - width / 2) <= 2, qPrintable(QString::number(captionMiddle)));
    // Without a caption, nothing is drawn between the two sections.
    bar.setCaption(QString());
    // The bar is grabbed again, since the first picture still holds the caption.
    QVERIFY(InkColumns(bar.grab().toImage(), section, width - section).isEmpty());
}

void TestToolkit::gradientPanel()
{
    TGPanel panel;
    panel.resize(794, 57);
    const QImage image = panel.grab().toImage();
    const int middle = image.height() / 2;
    const QColor face = panel.palette().color(QPalette::Button);
    // Three levels per channel allow for the gradient's rounding and for the samples being taken a
    // little inside the edges, clear of the frame.
    auto near = [](QColor a, QColor b) {
        return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3
            && qAbs(a.blue() - b.blue()) <= 3;
    };
    QVERIFY(near(image.pixelColor(2, middle), Qt::white));
    QVERIFY(near(image.pixelColor(image.width() - 3, middle), face));
    // From white to the face colour, left to right, never lighter again.
    for (int x = 3; x < image.width() - 2; ++x)
        QVERIFY(qGray(image.pixel(x, middle)) <= qGray(image.pixel(x - 1, middle)));
    // The thin raised frame: shade along the bottom and right edges.
    QVERIFY(qGray(image.pixel(400, image.height() - 1)) < qGray(image.pixel(400, middle)));
    // The edge column is compared with one two pixels further in, where the gradient has already
    // reached the face colour, so a darker edge can only be the frame.
    QVERIFY(qGray(image.pixel(image.width() - 1, middle))
        < qGray(image.pixel(image.width() - 3, middle)));
}

void TestToolkit::imageClicks_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left click") << Qt::LeftButton << QPoint(16, 16) << 1;
    QTest::newRow("right click") << Qt::RightButton << QPoint(16, 16) << 0;
    // At x = 40 the point lies outside the picture, which is 32 pixels wide, so no click is
    // expected.
    QTest::newRow("released beside the picture") << Qt::LeftButton << QPoint(40, 16) << 0;
}

void TestToolkit::imageClicks()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, at);
    QFETCH(int, clicks);
    TImage image;
    image.resize(32, 32);
    image.show();
    // Connected before the mouse event, because a spy counts just the signals sent after it was
    // made.
    QSignalSpy clicked(&image, &TImage::clicked);
    QTest::mouseClick(&image, button, Qt::NoModifier, at);
    QCOMPARE(clicked.count(), clicks);
}

int main(int argc, char **argv)
{
    // The tests of failing handlers and events rely on this application class, so it is built here
    // instead of by a Qt Test macro, and before any widget.
    TApplication application(argc, argv);
    // Sets the locale that a default QLocale takes from here on, so it comes before the tests
    // create anything that formats or shows text.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TestToolkit test;
    // The result is the number of failed tests, so the process ends with 0 when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_toolkit.moc"
