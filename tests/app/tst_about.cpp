/*
 * Tests the "A propos" dialog and the help windows against a real main window, built anew for each
 * test. The dialog's layout, fonts, links and fader settings are compared with fixed values, and
 * its behaviour is exercised through openAbout, which runs a callback while the dialog is modal
 * and reports whether the callback closed it. The help tests go through the main window's click
 * handler or the F1 key and then inspect the list that HelpWindows returns. Time-dependent checks
 * replace the fader's clock instead of waiting.
 */
#include "helpwindows.h"
#include "keyrecorder.h"
#include "paintedimage.h"
#include "tasurllabel.h"
#include "thelpbrowser.h"
#include "thelpwindow.h"
#include "tlistview.h"
#include "tprincipalform.h"
#include "tproposform.h"
#include "ttextfader.h"

#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

// Qt Test runs the private slots as tests, with init before and cleanup after each one. A slot
// ending in _data fills the table for the test of the same name, which then runs once per row,
// again with a fresh main window each time.
class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dialogWindow();
    void elementPlaces_data();
    void elementPlaces();
    void drawingOrder();
    void authorLinks_data();
    void authorLinks();
    void faderSettings();
    void hoverLooks_data();
    void hoverLooks();
    void contextMenuRequestCloses_data();
    void contextMenuRequestCloses();
    void centredOnTheMainWindow_data();
    void centredOnTheMainWindow();
    void openingShowsTheFaderWhereItIs();
    void aideOpensTheIndex();
    void f1OpensTheDefaultTopic_data();
    void f1OpensTheDefaultTopic();
    void programEndClosesHelpWindows();

private:
    // Runs "A propos"; whileOpen acts on the modal dialog, then the dialog must be closed.
    bool openAbout(const std::function<void(TProposForm *)> &whileOpen);

    std::unique_ptr<TPrincipalForm> m_main;
    // Borrowed from the main window: init fetches it again for each test, and nothing here deletes
    // it.
    TProposForm *m_about = nullptr;
};

namespace {

// The dialog's fader: the first line comes at 30 ms and a line changes every 1970 ms.
constexpr qint64 First = 30;
// Steps of 4 percent need 25 to reach 100, and the first comes with the change of line: 24 * 30 +
// 1250 = 1970. faderSettings checks the values this rests on.
constexpr qint64 Period = 1970;

const QRgb Black = qRgb(0, 0, 0);

// The name of the list the help window shows: the contents are their tab, the index's list
// stands in its tab.
QString CurrentTabName(THelpWindow *window)
{
    QWidget *tab = window->findChild<QTabWidget *>(QStringLiteral("HelpTabs"))->currentWidget();
    // The current tab may be the tree itself or a page that holds it, so both are tried before the
    // name is read.
    auto *list = qobject_cast<QTreeWidget *>(tab) ? tab : tab->findChild<QTreeWidget *>();
    return list->objectName();
}

QUrl ShownPage(THelpWindow *window)
{
    return window->findChild<THelpBrowser *>(QStringLiteral("HelpBrowser"))->source();
}

QString BesideExecutable(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

} // namespace

void TestAbout::init()
{
    m_main = std::make_unique<TPrincipalForm>();
    m_about = m_main->ProposForm();
    // The first row of centredOnTheMainWindow_data names this same point as the starting place.
    m_main->move(100, 80);
    m_main->show();
    // A failure here makes Qt Test skip the test body, so no test runs against a window that never
    // appeared.
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void TestAbout::cleanup()
{
    // The main window goes first, and whatever help windows are still listed are deleted
    // afterwards, so that a failed test leaves none for the next one to count.
    m_main.reset();
    qDeleteAll(HelpWindows());
}

bool TestAbout::openAbout(const std::function<void(TProposForm *)> &whileOpen)
{
    bool closed = false;
    // Queued before the click because the click returns only once the modal dialog has closed; the
    // dialog's own event loop runs this. Capturing by reference is sound for the same reason: the
    // locals outlive the nested loop.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<TProposForm *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        whileOpen(dialog);
        // Read right after the callback, so the dialog has to be hidden by the time whileOpen
        // returns. If no dialog was found, closed stays false as well, and a caller that expects
        // false needs its own proof that the callback ran.
        closed = !dialog->isVisible();
        // Never leave the test hanging on a dialog that should have closed.
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    });
    m_main->Image4Click();
    return closed;
}

void TestAbout::dialogWindow()
{
    QVERIFY(!m_about->isVisible());
    QCOMPARE(m_about->windowTitle(), QStringLiteral(" A propos"));
    const Qt::WindowFlags flags = m_about->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Laid out 235 pixels tall with its caption bar: the client area is one bar less.
    const int clientHeight = 235 - m_about->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    QCOMPARE(m_about->minimumSize(), QSize(401, clientHeight));
    QCOMPARE(m_about->maximumSize(), QSize(401, clientHeight));
    // Holds for a title bar of up to 32 pixels, as 235 - 32 = 203; a style with a taller one would
    // cut off the lowest element.
    QVERIFY2(clientHeight >= 203, "the lowest element ends at 203 pixels");

    // Set only inside the callback, so the check after openAbout also proves that the dialog
    // really opened. A QCOMPARE that fails in the callback leaves just the callback, yet still
    // fails the test.
    bool modal = false;
    QVERIFY(!openAbout([&](TProposForm *dialog) {
        modal = dialog == m_about && dialog->isModal();
        QCOMPARE(dialog->size(), QSize(401, clientHeight));
    }));
    QVERIFY(modal);
}

void TestAbout::elementPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("box"); // a width of 0: sized to its text
    // 0 leaves the font unchecked, for the pictures. Likewise an empty text below leaves the text
    // unchecked.
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    QTest::newRow("folder picture") << "Image2" << QRect(122, 40, 157, 103) << 0 << false << "";
    QTest::newRow("profession") << "Label2" << QRect(56, 116, 289, 22) << 16 << false << "";
    QTest::newRow("mail caption") << "Label1" << QRect(74, 184, 0, 0) << 16 << true << "E mail :";
    QTest::newRow("mail link") << "AsUrlLabel2" << QRect(135, 184, 200, 18) << 16 << false << "";
    QTest::newRow("web link") << "AsUrlLabel3" << QRect(143, 164, 206, 18) << 16 << false << "";
    QTest::newRow("web caption") << "Label4" << QRect(60, 164, 0, 0) << 16 << true << "Site Web :";
    QTest::newRow("name") << "Label5" << QRect(56, 92, 289, 22) << 21 << false << "";
    QTest::newRow("developed by") << "Label6" << QRect(56, 70, 289, 22) << 16 << true
                                  << "Logiciel développé par le";
    QTest::newRow("fader") << "TextFader1" << QRect(26, 136, 349, 25) << 13 << false << "";
    // Its top lies 12 pixels above the client area and is cut off there.
    QTest::newRow("logo") << "Image1" << QRect(69, -12, 263, 99) << 0 << false << "";
}

void TestAbout::elementPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, box);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    auto *element = m_about->findChild<QWidget *>(name);
    QVERIFY(element);
    // Geometry is relative to the parent, so the boxes are client coordinates of the dialog only
    // for its direct children.
    QCOMPARE(element->parentWidget(), m_about);
    if (box.width() > 0) {
        QCOMPARE(element->geometry(), box);
    } else {
        QCOMPARE(element->pos(), box.topLeft());
        QCOMPARE(element->size(), element->sizeHint());
    }
    if (pixels > 0) {
        QCOMPARE(element->font().pixelSize(), pixels);
        QCOMPARE(element->font().bold(), bold);
        // QFontInfo tells which font was really chosen, not the one asked for, so this fails where
        // Liberation Sans is not installed.
        QCOMPARE(QFontInfo(element->font()).family(), QStringLiteral("Liberation Sans"));
    }
    if (!text.isEmpty())
        QCOMPARE(qobject_cast<QLabel *>(element)->text(), text);
    if (auto *label = qobject_cast<QLabel *>(element))
        QVERIFY2(!label->autoFillBackground(), "labels draw without a background");
}

void TestAbout::drawingOrder()
{
    // Qt paints sibling widgets in the order of the children list, later ones on top. The logo
    // therefore has to come last: it reaches down to y = 87 and covers the upper part of Label6,
    // which starts at 70. Children that are not widgets are left out, as they have no place in
    // that order.
    QStringList order;
    for (QObject *child : m_about->children())
        if (child->isWidgetType())
            order << child->objectName();
    QCOMPARE(order,
        QStringList({"Image2", "Label2", "Label1", "AsUrlLabel2", "AsUrlLabel3", "Label4", "Label5",
            "Label6", "TextFader1", "Image1"}));
}

void TestAbout::authorLinks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("mail");
    QTest::newRow("mail") << "AsUrlLabel2"
                          << "mailto:" << true;
    // With no prefix to add, the web link's caption has to carry https itself, which the scheme
    // check in the test confirms.
    QTest::newRow("web") << "AsUrlLabel3"
                         << "" << false;
}

void TestAbout::authorLinks()
{
    QFETCH(QString, name);
    QFETCH(QString, scheme);
    QFETCH(bool, mail);
    auto *link = m_about->findChild<TAsUrlLabel *>(name);
    // Hovering may change the look but not the wording.
    QCOMPARE(link->HoverCaption, link->Caption);
    QCOMPARE(link->Url, scheme + link->Caption);
    const QUrl target(link->Url);
    QCOMPARE(target.scheme(), mail ? QStringLiteral("mailto") : QStringLiteral("https"));
    QVERIFY2(link->Caption.endsWith(QStringLiteral("example.org")), qPrintable(link->Caption));
    // The address fits its box in either look.
    QVERIFY(QFontMetrics(link->font()).horizontalAdvance(link->Caption) <= link->width());
    QVERIFY(QFontMetrics(link->HoverFont).horizontalAdvance(link->HoverCaption) <= link->width());
}

void TestAbout::faderSettings()
{
    const TTextFader *fader = m_about->TextFader1;
    // openingShowsTheFaderWhereItIs counts on more than five lines: with fewer, its sixth line
    // would wrap round to an earlier one.
    QCOMPARE(fader->Lines.size(), 9);
    QCOMPARE(fader->LineDelay, 1250);
    QCOMPARE(fader->FadeDelay, 30);
    QCOMPARE(fader->FadeStep, 4);
    QCOMPARE(fader->RepeatCount, 0);
    QCOMPARE(fader->Alignment, Qt::AlignHCenter);
    QVERIFY(fader->WordWrap);
    QVERIFY(!fader->autoFillBackground());
}

void TestAbout::hoverLooks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("mail link turns maroon") << "AsUrlLabel2" << QColor(0x80, 0, 0);
    QTest::newRow("web link turns navy") << "AsUrlLabel3" << QColor(0, 0, 0x80);
}

void TestAbout::hoverLooks()
{
    QFETCH(QString, name);
    QFETCH(QColor, colour);
    auto *link = m_about->findChild<TAsUrlLabel *>(name);
    // Offscreen hands the pointer to the first window under it, not the topmost: the main
    // window would take it.
    m_main->hide();
    // Shown directly instead of through openAbout, so no modal loop runs and the test can move the
    // pointer and wait in its own code.
    m_about->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_about));
    const QRect box = link->geometry();

    QTest::mouseMove(m_about, box.center());
    // Retried while events are processed, since the label learns of the pointer through events
    // that may arrive after mouseMove returns.
    QTRY_VERIFY(link->hovered());
    QVERIFY2(HasLineOf(Painted(*link), colour.rgb(), 60), "not underlined in its colour");
    QCOMPARE(link->geometry(), box);
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);

    // Clear of every element: the leftmost, the fader, starts at x = 26.
    QTest::mouseMove(m_about, QPoint(5, 5));
    QTRY_VERIFY(!link->hovered());
    const QImage plain = Painted(*link);
    QVERIFY(HasColour(plain, Black));
    QVERIFY(!HasColour(plain, colour.rgb()));
    QCOMPARE(link->geometry(), box);
    m_about->hide();
}

void TestAbout::contextMenuRequestCloses_data()
{
    QTest::addColumn<QString>("over");
    QTest::addColumn<QPoint>("at"); // client point, or (-1, -1) for the context-menu key
    QTest::newRow("bare background") << "" << QPoint(8, 200);
    // The folder picture shows only between the name and profession lines.
    QTest::newRow("folder picture") << "Image2" << QPoint(200, 115);
    // The folder picture spans this point too, but the label comes later in the drawing order and
    // so takes the click.
    QTest::newRow("name label") << "Label5" << QPoint(200, 100);
    QTest::newRow("mail link") << "AsUrlLabel2" << QPoint(150, 192);
    QTest::newRow("fader") << "TextFader1" << QPoint(40, 148);
    QTest::newRow("logo") << "Image1" << QPoint(200, 30);
    QTest::newRow("context-menu key") << "" << QPoint(-1, -1);
}

void TestAbout::contextMenuRequestCloses()
{
    QFETCH(QString, over);
    QFETCH(QPoint, at);
    QString hit;
    const bool closed = openAbout([&](TProposForm *dialog) {
        if (at.x() < 0) {
            // What the display platform makes of the context-menu key (the desktop scenario
            // presses the real key).
            QContextMenuEvent request(
                QContextMenuEvent::Keyboard, QPoint(10, 10), dialog->mapToGlobal(QPoint(10, 10)));
            // Sent, not posted: the dialog has handled the request before the callback returns,
            // which is when openAbout looks whether it closed.
            QApplication::sendEvent(dialog, &request);
            return;
        }
        // Null over the bare background, which becomes an empty name and so matches the empty
        // column of that row.
        QWidget *target = dialog->childAt(at);
        hit = target ? target->objectName() : QString();
        // Through the window, as the display server delivers it: Qt turns the right button
        // into the context-menu request of the control under it.
        QTest::mouseClick(dialog->windowHandle(), Qt::RightButton, {}, at);
    });
    // Compared before the closing, so that a moved element shows up as a wrong target and not as a
    // click that happened to work elsewhere. The key row returns early and leaves hit empty, as
    // its column expects.
    QCOMPARE(hit, over);
    QVERIFY2(closed, "the dialog stayed open");
    // The request must close the dialog without leaving a context menu open.
    QVERIFY(!QApplication::activePopupWidget());
}

void TestAbout::centredOnTheMainWindow_data()
{
    QTest::addColumn<QPoint>("mainPlace");
    QTest::addColumn<bool>("leftClamped");
    QTest::addColumn<bool>("topClamped");
    QTest::newRow("main window where it started") << QPoint(100, 80) << false << false;
    QTest::newRow("main window moved") << QPoint(300, 150) << false << false;
    QTest::newRow("partly off the left edge") << QPoint(-500, 150) << true << false;
    QTest::newRow("partly off the top edge") << QPoint(300, -500) << false << true;
    QTest::newRow("off both edges") << QPoint(-600, -500) << true << true;
}

void TestAbout::centredOnTheMainWindow()
{
    QFETCH(QPoint, mainPlace);
    QFETCH(bool, leftClamped);
    QFETCH(bool, topClamped);
    // Opened once where the main window started, then where it stands now.
    QVERIFY(!openAbout([](TProposForm *) {}));
    m_main->move(mainPlace);
    QRect shown;
    // The frame is read while the dialog is open, because that is when its place is the one the
    // user sees.
    QVERIFY(!openAbout([&](TProposForm *dialog) { shown = dialog->frameGeometry(); }));
    const QRect main = m_main->frameGeometry();
    // Halves of the differences of the outer sizes, rounded toward zero.
    const int left = main.left() + (main.width() - shown.width()) / 2;
    const int top = main.top() + (main.height() - shown.height()) / 2;
    // Makes sure that the row tests what its name says: if the main window's size changed so that
    // the centred place no longer fell below 0, the clamp would go untested.
    QCOMPARE(left < 0, leftClamped);
    QCOMPARE(top < 0, topClamped);
    QCOMPARE(shown.topLeft(), QPoint(leftClamped ? 0 : left, topClamped ? 0 : top));
}

void TestAbout::openingShowsTheFaderWhereItIs()
{
    TTextFader *fader = m_about->TextFader1;
    // 30 + 7880 + 720 = 8630 ms. After 720 ms in a line the 25th step is reached, so the progress
    // is 100 and no other line is mixed in.
    qint64 now = First + 4 * Period + 720; // the fifth line, fully shown
    // The clock reads the local variable by reference: time stands still while the dialog is open
    // and moves only when the test changes now.
    fader->setClock([&now] { return now; });
    const QImage fifthLine = Painted(*fader);
    QImage shown;
    QVERIFY(!openAbout([&](TProposForm *dialog) {
        QCOMPARE(dialog->TextFader1->frame().Line, 4);
        // Grabbed from the dialog, not the fader, so the picture includes whatever is drawn
        // beneath and over the fader's box.
        shown = dialog->grab(fader->geometry()).toImage();
    }));
    QVERIFY2(!fifthLine.isNull() && HasColour(shown, Black), "the line is not drawn");
    // Reopening later goes on with the cycle: the sixth line fading in over the fifth.
    now += 1250 + 30 * 10;
    QVERIFY(!openAbout([&](TProposForm *dialog) {
        QCOMPARE(dialog->TextFader1->frame(), (TFaderFrame {5, 4, 44}));
    }));
}

void TestAbout::aideOpensTheIndex()
{
    m_main->Image10Click();
    const QList<THelpWindow *> windows = HelpWindows();
    QCOMPARE(windows.size(), 1);
    THelpWindow *help = windows.first();
    QVERIFY(help->isVisible());
    QCOMPARE(help->helpFile(), BesideExecutable("Listorama.chm"));
    QCOMPARE(help->windowTitle(), QStringLiteral("Aide de LISTORAMA"));
    // The click opens the index tab, whereas F1 opens the contents tab; both show the same start
    // page.
    QCOMPARE(CurrentTabName(help), QStringLiteral("HelpIndex"));
    auto *index = help->findChild<QTreeWidget *>(QStringLiteral("HelpIndex"));
    QVERIFY(index->topLevelItemCount() > 10);
    QCOMPARE(index->topLevelItem(0)->text(0), QStringLiteral("A propos"));
    QCOMPARE(ShownPage(help), QUrl("chm:/accueil.htm"));
}

void TestAbout::f1OpensTheDefaultTopic_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");
    QTest::newRow("F1") << int(Qt::NoModifier) << true;
    QTest::newRow("Shift+F1") << int(Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+F1") << int(Qt::ControlModifier) << false;
    QTest::newRow("Alt+F1") << int(Qt::AltModifier) << false;
}

void TestAbout::f1OpensTheDefaultTopic()
{
    QFETCH(int, modifiers);
    QFETCH(bool, opens);
    m_main->activateWindow();
    m_main->ListView1->setFocus();
    KeyRecorder reached;
    // Records the F1 presses that get through to the list. A press that opens the help is used up
    // before it arrives, while one with a modifier has to reach the list untouched.
    m_main->ListView1->installEventFilter(&reached);
    QTest::keyClick(m_main->ListView1, Qt::Key_F1, Qt::KeyboardModifiers(modifiers));

    QCOMPARE(reached.f1Presses, opens ? 0 : 1);
    const QList<THelpWindow *> windows = HelpWindows();
    QCOMPARE(windows.size(), opens ? 1 : 0);
    if (opens) {
        QCOMPARE(windows.first()->helpFile(), BesideExecutable("Listorama.chm"));
        QCOMPARE(CurrentTabName(windows.first()), QStringLiteral("HelpContents"));
        QCOMPARE(ShownPage(windows.first()), QUrl("chm:/accueil.htm"));
    }
}

void TestAbout::programEndClosesHelpWindows()
{
    m_main->Image10Click();
    QTest::keyClick(m_main->ListView1, Qt::Key_F1);
    // The second request reuses the window that the first one opened.
    QCOMPARE(HelpWindows().size(), 1);
    // Stands for the end of the program. The help windows must be gone as soon as the main window
    // is destroyed, with no event loop run in between; the reset in cleanup then finds an empty
    // pointer and does nothing.
    m_main.reset();
    QCOMPARE(HelpWindows().size(), 0);
}

// Supplies main with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
