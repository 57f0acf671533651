/*
 * Drives the toolkit's widgets by keyboard and mouse and checks what a screen reader is told about
 * them. Most keys go straight to the widget under test through SendKey, so that presses, releases
 * and repeats can be told apart, and results are read back from signal spies, opened links,
 * rendered pixels and QAccessible interfaces. The status bar and the fader get clocks from their
 * tests, which therefore decide the time shown. initTestCase has to run before the tree test,
 * which selects the temporary home it prepares.
 */
#include "t_estatusbar.h"
#include "tapplication.h"
#include "tasurllabel.h"
#include "thelpbrowser.h"
#include "thelpwindow.h"
#include "timagebutton.h"
#include "tshelltreeview.h"
#include "ttextfader.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Both boxes are in the window's coordinates. Together they span 49 by 48 pixels from (8, 6), and
// commandFocusFrame expects the button to reach 2 pixels further on each side: it starts at (6, 4)
// and measures 53 by 52. Moving a box means changing the numbers there and the points in
// commandMouse_data.
constexpr QRect PictureBox(16, 6, 32, 32);
constexpr QRect CaptionBox(8, 37, 49, 17);

// A command laid out as on the toolbar, shown in a window of its own with the focus.
struct FocusedCommand
{
    QWidget window;
    // Owned by the window as its parent. The window is declared first, so it is already built when
    // the button is made.
    TImageButton *button = new TImageButton(&window);

    FocusedCommand()
    {
        window.resize(100, 60);
        button->setBoxes(PictureBox, CaptionBox);
        button->setText(QStringLiteral("Quitter"));
        window.show();
        // In a window that is not active yet this only marks the button as the one to get the
        // focus. A test that needs hasFocus() to be true waits for the window first; SendKey works
        // without it.
        button->setFocus(Qt::TabFocusReason);
    }
};

// Delivers one event to the widget itself and returns once it has been handled, so a caller can
// read its counters on the next line. The event carries no text: the widget has only the key, the
// modifiers and the repeat flag to go by.
void SendKey(
    QWidget *to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(to, &event);
}

} // namespace

// Receives the links the desktop would open in a mail program, while it lives.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    // Qt finds the handler by its name, so open must remain a slot taking a QUrl.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }

    // In the order they were opened, with duplicates kept, because the link test counts how often
    // the same link was opened.
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

class TestKeyboard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void commandKeys_data();
    void commandKeys();
    void commandMouse_data();
    void commandMouse();
    void commandFocusFrame();
    void treeEnterActsAsDoubleClick_data();
    void treeEnterActsAsDoubleClick();
    void linkFocusEnterAndReader();
    void statusBarReader();
    void faderReader_data();
    void faderReader();
    void helpIndexByKeyboard();

private:
    // Lives as long as the test object, so the folders stay on disk for every test and are removed
    // after the last one.
    QTemporaryDir m_home;
};

void TestKeyboard::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The tree test expands the home node and expects "lettres" as its first child; without a
    // folder inside, there would be nothing to open.
    QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("lettres/2011")));
    qputenv("HOME", QFile::encodeName(m_home.path()));
}

// Steps: p press, P a repeated press, r release, R a repeated release of the row's key, e a
// press of Escape. After each step, the number of times the command has run so far.
void TestKeyboard::commandKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("steps");
    // One digit for each step, so a row must keep its count below ten.
    QTest::addColumn<QString>("runs");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("Space, on its release") << int(Qt::Key_Space) << none << "pr"
                                           << "01";
    QTest::newRow("Return, on its release") << int(Qt::Key_Return) << none << "pr"
                                            << "01";
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << "pr"
                                  << "01";
    QTest::newRow("held Return: repeats run nothing") << int(Qt::Key_Return) << none << "pPPPr"
                                                      << "00001";
    // Auto-repeat may arrive as release and press pairs. Only the last release is a real one, so
    // five steps leave the count at 0 and the sixth brings it to 1.
    QTest::newRow("held Space, repeated as release and press pairs")
        << int(Qt::Key_Space) << none << "pRPRPr"
        << "000001";
    QTest::newRow("a release without its press: Enter that closed a dialog")
        << int(Qt::Key_Return) << none << "r"
        << "0";
    QTest::newRow("repeats without a first press") << int(Qt::Key_Return) << none << "PPr"
                                                   << "000";
    QTest::newRow("Ctrl+Return is no command key")
        << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << "pr"
        << "00";
    QTest::newRow("a letter is no shortcut") << int(Qt::Key_Q) << none << "pr"
                                             << "00";
    // Escape cancels the press, so the release that follows finds nothing to run.
    QTest::newRow("Escape while held lets it go") << int(Qt::Key_Space) << none << "per"
                                                  << "000";
}

void TestKeyboard::commandKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, steps);
    QFETCH(QString, runs);
    FocusedCommand command;
    QSignalSpy clicked(command.button, &TImageButton::clicked);
    QString seen;
    for (QChar step : steps) {
        // Handled before the other letters, since anything that is not a p would be sent below as
        // a release.
        if (step == QLatin1Char('e')) {
            SendKey(command.button, QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, false);
            seen += QString::number(clicked.count());
            continue;
        }
        // The letter gives the kind of event and its case the repeat flag: P is a press with
        // auto-repeat set, r a plain release.
        const bool press = step.toLower() == QLatin1Char('p');
        SendKey(command.button, press ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers,
            step.isUpper());
        seen += QString::number(clicked.count());
    }
    // Comparing the whole trail rather than the final count shows at which step a command ran too
    // early or twice.
    QCOMPARE(seen, runs);
}

void TestKeyboard::commandMouse_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("at"); // in the toolbar's coordinates
    QTest::addColumn<int>("runs");
    QTest::addColumn<Qt::CursorShape>("cursor");
    QTest::newRow("left click on the picture")
        << Qt::LeftButton << QPoint(30, 20) << 1 << Qt::PointingHandCursor;
    // The point lies inside CaptionBox but outside PictureBox: only the picture takes clicks and
    // shows the hand.
    QTest::newRow("left click on the caption")
        << Qt::LeftButton << QPoint(12, 45) << 0 << Qt::ArrowCursor;
    // The cursor depends on the position alone, so it is still the hand although this button runs
    // nothing.
    QTest::newRow("right click on the picture")
        << Qt::RightButton << QPoint(30, 20) << 0 << Qt::PointingHandCursor;
}

void TestKeyboard::commandMouse()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, at);
    QFETCH(int, runs);
    QFETCH(Qt::CursorShape, cursor);
    FocusedCommand command;
    // Undoes the focus given by FocusedCommand; otherwise the last check could not tell whether
    // the click had taken it.
    command.button->clearFocus();
    QSignalSpy clicked(command.button, &TImageButton::clicked);
    // The button starts at (6, 4) in the window, so (30, 20) becomes (24, 16).
    const QPoint local = command.button->mapFrom(&command.window, at);
    // Sent by hand with no button down, because the cursor is expected to follow the pointer's
    // position before any click.
    QMouseEvent move(QEvent::MouseMove, local, command.button->mapToGlobal(local), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(command.button, &move);
    QCOMPARE(command.button->cursor().shape(), cursor);
    QTest::mouseClick(command.button, button, Qt::NoModifier, local);
    QCOMPARE(clicked.count(), runs);
    // A click runs the command but leaves the keyboard focus where it was.
    QVERIFY(!command.button->hasFocus());
}

void TestKeyboard::commandFocusFrame()
{
    FocusedCommand command;
    // hasFocus() is true only in the active window, and the highlight colour below is taken from
    // the palette's active group.
    QVERIFY(QTest::qWaitForWindowActive(&command.window));
    QTRY_VERIFY(command.button->hasFocus());
    const QColor highlight = command.button->palette().color(QPalette::Active, QPalette::Highlight);
    const QImage focused = command.button->grab().toImage();
    // The frame runs round the picture and its caption without covering either.
    QCOMPARE(command.button->rect(), QRect(0, 0, 53, 52));
    // PictureBox seen from the button's own corner: 16 - 6 = 10 and 6 - 4 = 2.
    QCOMPARE(command.button->pictureRect(), QRect(10, 2, 32, 32));
    for (const QPoint &edge : {QPoint(0, 26), QPoint(52, 26), QPoint(26, 0), QPoint(26, 51)})
        QCOMPARE(focused.pixelColor(edge), highlight);
    // The same pixel has to lose the highlight colour, which proves that the frame comes from the
    // focus and is not always drawn.
    command.button->clearFocus();
    const QImage plain = command.button->grab().toImage();
    QVERIFY(plain.pixelColor(0, 26) != highlight);
}

void TestKeyboard::treeEnterActsAsDoubleClick_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter)
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void TestKeyboard::treeEnterActsAsDoubleClick()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    TShellTreeView tree;
    tree.resize(300, 400);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QVERIFY(tree.selectPath(m_home.path()));
    const QModelIndex home = tree.currentIndex();
    // The checks below follow the node as it opens, closes and opens again, so it must start
    // closed.
    QVERIFY(!tree.isExpanded(home));
    QSignalSpy listed(&tree, &TShellTreeView::dblClick);

    // A double click on the node opens it and asks for the listing ...
    const QPoint node = tree.visualRect(home).center();
    // visualRect() answers in the viewport's coordinates, and an item view receives its mouse
    // events through the viewport, not through the tree itself.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, node);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, node);
    QCOMPARE(listed.count(), 1);
    QVERIFY(tree.isExpanded(home));
    QCOMPARE(tree.Path(), m_home.path());
    // ... and Enter does the same, closing it again as a second double click would.
    SendKey(&tree, QEvent::KeyPress, key, modifiers, false);
    QCOMPARE(listed.count(), 2);
    QVERIFY(!tree.isExpanded(home));
    SendKey(&tree, QEvent::KeyPress, key, modifiers, false);
    QCOMPARE(listed.count(), 3);
    QVERIFY(tree.isExpanded(home));
    // Being expanded is not enough: the folder made in initTestCase must really be listed under
    // the node.
    QCOMPARE(tree.model()->data(tree.model()->index(0, 0, home)).toString(), "lettres");
    // A held Enter lists once.
    SendKey(&tree, QEvent::KeyPress, key, modifiers, true);
    // Neither the count nor the node moves on a repeat; otherwise holding the key would open and
    // close the folder over and over.
    QCOMPARE(listed.count(), 3);
    QVERIFY(tree.isExpanded(home));
}

void TestKeyboard::linkFocusEnterAndReader()
{
    OpenedUrls opened;
    QWidget window;
    auto *link = new TAsUrlLabel(&window);
    link->setGeometry(10, 10, 200, 18);
    link->Caption = QStringLiteral("listorama@example.org");
    // The spaces at both ends are deliberate: the link opened and the description read out are
    // both expected without them.
    link->Url = QStringLiteral(" mailto:listorama@example.org ");
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Tab reaches it; Enter opens it, once for a held key.
    QCOMPARE(link->focusPolicy(), Qt::TabFocus);
    link->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(link->hasFocus());
    SendKey(link, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, false);
    SendKey(link, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, true);
    SendKey(link, QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, false);
    const QUrl target(QStringLiteral("mailto:listorama@example.org"));
    // Three presses were sent, but the second was a repeat, so two links are expected.
    QCOMPARE(opened.urls, QList<QUrl>({target, target}));

    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(link);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::Link);
    QCOMPARE(reader->text(QAccessible::Name), link->Caption);
    QCOMPARE(reader->text(QAccessible::Description), target.toString());
    QAccessibleActionInterface *actions = reader->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // A screen reader's press goes the same way as Enter and adds the third link.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(opened.urls.size(), 3);
}

// What a reader hears of the bar, one event per listing, is counted on the real bus by the
// desktop scenario: offscreen, Qt delivers no accessibility events.
void TestKeyboard::statusBarReader()
{
    TEStatusBar bar;
    bar.setAccessibleName(QStringLiteral("Barre d'état"));
    // A clock of the test's own, a millisecond before its next second: the bar's next tick comes
    // at once rather than after a second of the system's.
    QDateTime now(QDate(2011, 3, 15), QTime(14, 22, 8, 999));
    // The clock reads now by reference, so changing that variable is enough to move the bar's
    // time.
    bar.setClock([&now] { return now; });
    QCOMPARE(bar.timeText(), QStringLiteral("14:22:08"));
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&bar);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::StatusBar);
    QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("Barre d'état"));
    QAccessibleTextInterface *text = reader->textInterface();
    QVERIFY(text);
    // Asks for the length at each call, since the text grows when the caption is set.
    const auto whole = [text] { return text->text(0, text->characterCount()); };
    // With no caption yet, the text starts at the date, without a leading space.
    QCOMPARE(whole(), bar.dateText() + ' ' + bar.timeText());

    const QString status = QStringLiteral("/home/marie/Documents 12 fichier(s)");
    bar.setCaption(status);
    QCOMPARE(whole(), status + ' ' + bar.dateText() + ' ' + bar.timeText());
    // The clock's ticks show in the text as they come.
    now = now.addMSecs(1);
    // The bar takes up the new time from its own tick, which needs the event loop; this macro
    // keeps it running until the text changes.
    QTRY_COMPARE(bar.timeText(), QStringLiteral("14:22:09"));
    QCOMPARE(whole(), status + ' ' + bar.dateText() + ' ' + bar.timeText());
    // The end offset is exclusive: 0 to 5 gives the five characters of "/home".
    QCOMPARE(text->text(0, 5), status.left(5));
}

void TestKeyboard::faderReader_data()
{
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<QString>("name");
    // 30 ms between steps, 25 steps, a line standing 1250 ms: a line every 1970 ms.
    QTest::newRow("before the first line") << qint64(0) << "";
    // Between 25 steps there are 24 waits of 30 ms, 720 ms in all, and 1250 ms standing makes
    // 1970. Counted from the first step at 30 ms, lines begin at 30, 2000 and 3970, so 1999 is the
    // first line's last millisecond.
    QTest::newRow("first line fading in") << qint64(30) << "Merci d'utiliser LISTORAMA !";
    QTest::newRow("first line standing") << qint64(1999) << "Merci d'utiliser LISTORAMA !";
    QTest::newRow("second line fading in over it") << qint64(2000) << "Écrivez-nous.";
    QTest::newRow("first line again") << qint64(3970) << "Merci d'utiliser LISTORAMA !";
}

void TestKeyboard::faderReader()
{
    QFETCH(qint64, elapsed);
    QFETCH(QString, name);
    TTextFader fader;
    fader.Lines = {QStringLiteral("Merci d'utiliser LISTORAMA !"), QStringLiteral("Écrivez-nous.")};
    // The time is fixed for the whole row, so the name depends on it alone and not on how long the
    // test takes.
    fader.setClock([elapsed] { return elapsed; });
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&fader);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::StaticText);
    QCOMPARE(reader->text(QAccessible::Name), name);
}

void TestKeyboard::helpIndexByKeyboard()
{
    THelpWindow help(QCoreApplication::applicationDirPath() + QStringLiteral("/Listorama.chm"));
    help.showIndex();
    QVERIFY(QTest::qWaitForWindowActive(&help));
    // The three children are found by object name, so renaming one in the window makes the check
    // below fail.
    auto *index = help.findChild<QTreeWidget *>(QStringLiteral("HelpIndex"));
    auto *keyword = help.findChild<QLineEdit *>(QStringLiteral("HelpKeyword"));
    auto *page = help.findChild<QTextBrowser *>(QStringLiteral("HelpBrowser"));
    QVERIFY(index && keyword && page);
    // The keyboard starts in the index's keyword field: Down chooses the first entry of the
    // list below, Enter shows its page.
    QTRY_VERIFY(keyword->hasFocus());
    // keyClick sends to the widget it is given whatever has the focus; only the wait above proves
    // that the user's keys would land here.
    QTest::keyClick(keyword, Qt::Key_Down);
    QTest::keyClick(keyword, Qt::Key_Return);
    QCOMPARE(index->currentItem(), index->topLevelItem(0));
    QTreeWidgetItem *chosen = index->currentItem();
    // Needed besides the comparison above, which an empty index would pass with two null pointers.
    QVERIFY(chosen);
    QCOMPARE(page->source(), HelpTopicUrl(chosen->data(0, Qt::UserRole).toString()));
}

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    // Set before any test creates a widget, as a default QLocale takes the default in force when
    // it is constructed.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TestKeyboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyboard.moc"
