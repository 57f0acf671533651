/*
 * Builds a small French help file once with the external chmcmd program, then opens it in a new
 * THelpWindow for each test that needs one. The tests find the window's controls by object name,
 * drive them with clicks, keys or direct calls, and compare the page shown, the selections, the
 * accessible tree or the painted pixels with what the fixture texts call for. The pages, contents
 * and index below are therefore part of the expected results: a word, link or entry changed there
 * changes what several tests must find. The project has to be compiled before a window can open on
 * it.
 */
#include "helpwindows.h"
#include "thelpbrowser.h"
#include "thelpsearch.h"
#include "thelpwindow.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// The help window as a viewer: its toolbar and history, the contents following the page, the
// index's keyword field, the search, the focus shown, what a screen reader gets of the page,
// and the page printed.
class TestHelpViewer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order declared, with initTestCase() first. A slot named with
    // _data fills the table for the slot of the same name, which then runs once per row.
    void initTestCase();
    void cleanup();
    void folding_data();
    void folding();
    void toolbarNames();
    void hideAndShowTheTabs();
    void backAndForward_data();
    void backAndForward();
    void contentsFollowThePage();
    void contentsShowAsTheKeyboardMoves();
    void keywordSelectsTheFirstMatch_data();
    void keywordSelectsTheFirstMatch();
    void search_data();
    void search();
    void searchedWordsAreMarked();
    void pageForAScreenReader();
    void tabMovesFromLinkToLink();
    void focusIsSeen_data();
    void focusIsSeen();
    void focusBandIsPaintedOnce();
    void focusedLinkIsMarked();
    void printsThePage();

private:
    // Gives the caller a window on its default topic, or null if it was not exposed in time, so
    // each test checks the pointer before using it.
    std::unique_ptr<THelpWindow> openWindow();

    // Holds the sources, the compiled help file and the printed PDF. The folder is removed with
    // the test object, so it outlives every window opened on the file in it.
    QTemporaryDir m_dir;
    // Full path of the compiled file, empty until initTestCase() has built it.
    QString m_helpFile;
};

namespace {

// The names here must match those initTestCase() writes, and the compiled name the one it looks
// for afterwards. The default topic a.htm is the page where tests using openWindow() start their
// history.
const char *const Project = R"(
[OPTIONS]
Compiled file=essai.chm
Contents file=toc.hhc
Index file=idx.hhk
Default topic=a.htm
Title=Aide d'essai

[FILES]
a.htm
b.htm
c.htm
)";

// Link 0 goes to b.htm and link 1 to c.htm, numbers the link tests rely on. The second link's text
// is split by a bold element, so its name must be put together from two pieces. The page has
// "élève" and "cœur" but not "liste".
const char *const PageA = R"(<html><head><meta charset="utf-8"><title>Accueil</title></head>
<body><h1>Accueil</h1><p>Un élève lit la <a href="b.htm">page des commandes</a>, puis la
<a href="c.htm">page du <b>cœur</b></a>.</p></body></html>)";

// Has the word in accented capitals, "ÉLÈVE", and "liste", but no form of "cœur". The accented
// phrase is also what the printing test looks for in the PDF.
const char *const PageB = R"(<html><head><meta charset="utf-8"><title>Commandes</title></head>
<body><h1>Commandes</h1><p>ÉLÈVE et maître. Imprimer la liste.</p>
<p><a href="a.htm">retour</a></p></body></html>)";

// Spells "coeur" and "Eleve" without ligature or accent, to be found by the same searches as the
// other pages. It has no link, which the screen reader test counts on, and its title "Cœur du
// sujet" differs from its contents entry "Cœur", so a test can tell which of the two it got.
const char *const PageC = R"(<html><head><meta charset="utf-8"><title>Cœur du sujet</title>
</head><body><h1>Cœur</h1><p>Le coeur de l'Eleve, sans liste.</p></body></html>)";

// Both values go in by a single arg() call, so a percent sign in the name cannot be taken for the
// second place marker. Nothing is escaped: a name with a quote or an ampersand would change the
// markup.
QString Entry(const QString &name, const QString &local)
{
    return QStringLiteral("<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"%1\">"
                          "<param name=\"Local\" value=\"%2\"></OBJECT>\n")
        .arg(name, local);
}

// Commandes and Cœur sit in a list under Accueil, so the tree has one top-level entry with two
// children.
const QString Contents = QStringLiteral("<HTML><BODY><UL>\n") + Entry("Accueil", "a.htm")
    + QStringLiteral("<UL>") + Entry("Commandes", "b.htm") + Entry("Cœur", "c.htm")
    + QStringLiteral("</UL></UL></BODY></HTML>\n");

// Écrire stands before Ecran, although "ecran" comes first in the alphabet. Typing "ec" thus tells
// the first match in list order from the first in alphabetical order. Zèbre is a keyword that
// appears in no page, which the search test uses.
const QString Index = QStringLiteral("<HTML><BODY><UL>\n") + Entry("Abeille", "a.htm")
    + Entry("Écrire", "b.htm") + Entry("Ecran", "c.htm") + Entry("Zèbre", "b.htm")
    + QStringLiteral("</UL></BODY></HTML>\n");

// Makes the folder if needed and returns false when the file cannot be opened or fewer bytes than
// given are written. The file is closed as it goes out of scope, before chmcmd reads it.
bool Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Looks through all descendants of the window, and gives null when none has both this name and
// this type. The window keeps ownership, so the pointer is good only as long as the window is.
template<typename T> T *Part(const THelpWindow &window, const char *name)
{
    return window.findChild<T *>(QString::fromLatin1(name));
}

THelpBrowser *Browser(const THelpWindow &window)
{
    return Part<THelpBrowser>(window, "HelpBrowser");
}

// Reads the first column of the top-level rows, from top to bottom, so comparing the result checks
// the order as well as the content.
QStringList Texts(const QTreeWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << list->topLevelItem(row)->text(0);
    return texts;
}

// The marked texts of the page, in order.
QStringList Marked(const THelpBrowser *browser)
{
    QStringList marked;
    for (const QTextEdit::ExtraSelection &mark : browser->extraSelections())
        marked << mark.cursor.selectedText();
    return marked;
}

// WCAG 2.2's contrast ratio of two colours.
double Contrast(QColor a, QColor b)
{
    // Undoes the sRGB curve of each channel before weighting it. The three weights add up to 1, so
    // black gives 0 and white gives 1.
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
            + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top whichever way round the two are given. Equal colours give 1,
    // and black with white gives 1.05 / 0.05 = 21, the highest ratio there is.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Counts the paint events of what it watches.
struct PaintCounter : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Adds 1 for a paint event and 0 for another. Returning false lets the event go on to the
        // widget, which must still paint as usual.
        count += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

// Runs once before the other tests. If a check fails here, Qt Test does not run them, as they
// would have no file to open.
void TestHelpViewer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString source = m_dir.filePath(QStringLiteral("source"));
    QVERIFY(Write(source + "/essai.hhp", Project));
    QVERIFY(Write(source + "/toc.hhc", Contents.toUtf8()));
    QVERIFY(Write(source + "/idx.hhk", Index.toUtf8()));
    QVERIFY(Write(source + "/a.htm", PageA));
    QVERIFY(Write(source + "/b.htm", PageB));
    QVERIFY(Write(source + "/c.htm", PageC));
    QProcess chmcmd;
    // The project names its files without a folder, so the compiler has to run where they are.
    chmcmd.setWorkingDirectory(source);
    chmcmd.start(QStringLiteral("chmcmd"), {QStringLiteral("essai.hhp")});
    // Also false when chmcmd cannot be started at all, for instance when it is not installed. The
    // process's error string then says why.
    QVERIFY2(chmcmd.waitForFinished(), qPrintable(chmcmd.errorString()));
    QVERIFY2(chmcmd.exitCode() == 0, chmcmd.readAllStandardOutput().constData());
    m_helpFile = source + "/essai.chm";
    QVERIFY(QFileInfo::exists(m_helpFile));
}

void TestHelpViewer::cleanup()
{
    // Runs after each test and each data row, when the test's own unique_ptr has already deleted
    // its window. Windows still listed are deleted here, so that none is carried into the next
    // test.
    qDeleteAll(HelpWindows());
}

std::unique_ptr<THelpWindow> TestHelpViewer::openWindow()
{
    auto window = std::make_unique<THelpWindow>(m_helpFile);
    window->showDefaultTopic();
    // QVERIFY returns without a value, so it cannot be used in a function that returns one. A null
    // pointer reports the failure to the caller instead.
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

// Each row gives a text and the words it must be cut into, in order and with repeats kept: the
// first gives "eleve" three times.
void TestHelpViewer::folding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("accents and capitals")
        << "Élève ÉLÈVE eleve" << QStringList({"eleve", "eleve", "eleve"});
    // Unicode does not decompose œ or æ the way it does é, so taking accents off is not enough and
    // these letters need a rule of their own.
    QTest::newRow("ligatures spelt out") << "Cœur ÆTHER" << QStringList({"coeur", "aether"});
    QTest::newRow("apostrophes and punctuation part words")
        << "l'aide, « Imprimer »… 12 fichier(s)"
        << QStringList({"l", "aide", "imprimer", "12", "fichier", "s"});
    // Here each é is an e followed by the combining accent U+0301. The accent must neither stay in
    // the word nor cut it in two.
    QTest::newRow("decomposed accents")
        << QString::fromUtf8("e\xcc\x81te\xcc\x81") << QStringList({"ete"});
    QTest::newRow("no words") << " ;-) " << QStringList();
}

void TestHelpViewer::folding()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(SearchWords(text), words);
}

void TestHelpViewer::toolbarNames()
{
    const auto window = openWindow();
    QVERIFY(window);
    const QStringList captions = {"Masquer", "Précédent", "Suivant", "Imprimer"};
    const char *names[] = {"HelpHide", "HelpBack", "HelpForward", "HelpPrint"};
    // The two lists go together by position: the button named names[at] must be read out as
    // captions[at].
    for (int at = 0; at < captions.size(); ++at) {
        auto *button = Part<QToolButton>(*window, names[at]);
        QVERIFY(button);
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(reader->role(), QAccessible::Button);
        QCOMPARE(reader->text(QAccessible::Name), captions[at]);
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
    }
    auto *tabs = Part<QTabWidget>(*window, "HelpTabs");
    QCOMPARE(tabs->count(), 3);
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tabs->tabBar());
    QStringList tabNames;
    // The accessible children of a tab bar can include its scroll buttons, so the role is checked
    // and only real tabs are collected.
    for (int at = 0; at < bar->childCount(); ++at)
        if (bar->child(at)->role() == QAccessible::PageTab)
            tabNames << bar->child(at)->text(QAccessible::Name);
    QCOMPARE(tabNames, QStringList({"Sommaire", "Index", "Rechercher"}));
}

// One button does both jobs, and its caption names what the next click will do: "Masquer" while
// the tabs are visible, "Afficher" once they are hidden.
void TestHelpViewer::hideAndShowTheTabs()
{
    const auto window = openWindow();
    QVERIFY(window);
    auto *hide = Part<QToolButton>(*window, "HelpHide");
    auto *tabs = Part<QTabWidget>(*window, "HelpTabs");
    QVERIFY(tabs->isVisible());
    hide->click();
    QVERIFY(!tabs->isVisible());
    QCOMPARE(hide->text(), QStringLiteral("Afficher"));
    // The focus that was in the tabs goes to the page.
    QVERIFY(Browser(*window)->hasFocus());
    hide->click();
    QVERIFY(tabs->isVisible());
    QCOMPARE(hide->text(), QStringLiteral("Masquer"));
}

void TestHelpViewer::backAndForward_data()
{
    QTest::addColumn<QString>("by");
    QTest::newRow("toolbar") << "toolbar";
    QTest::newRow("Alt and the arrows") << "keys";
    QTest::newRow("the mouse's side buttons") << "mouse";
}

// The same path is walked by each of the three means. The pages a, b and c are visited, then two
// steps back lead to b and a, and two steps forward to b and c. Back must be disabled at the
// oldest page and Forward at the newest.
void TestHelpViewer::backAndForward()
{
    QFETCH(QString, by);
    const auto window = openWindow();
    QVERIFY(window);
    // The key row needs an active window, since focus and shortcuts depend on it.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    THelpBrowser *browser = Browser(*window);
    auto *back = Part<QToolButton>(*window, "HelpBack");
    auto *forward = Part<QToolButton>(*window, "HelpForward");
    QVERIFY(!back->isEnabled() && !forward->isEnabled());
    window->showTopic("b.htm");
    QVERIFY(back->isEnabled() && !forward->isEnabled());
    window->showTopic("c.htm");
    QCOMPARE(browser->source(), QUrl("chm:/c.htm"));
    QVERIFY(back->isEnabled() && !forward->isEnabled());

    // The keys are sent to the contents tree and not to the page, so the row shows that Alt and
    // the arrows work when the focus is elsewhere in the window.
    QWidget *focused = Part<QTreeWidget>(*window, "HelpContents");
    focused->setFocus();
    const auto go = [&](bool backward) {
        if (by == "toolbar")
            (backward ? back : forward)->click();
        else if (by == "keys")
            QTest::keyClick(focused, backward ? Qt::Key_Left : Qt::Key_Right, Qt::AltModifier);
        else
            QTest::mouseClick(browser->viewport(), backward ? Qt::BackButton : Qt::ForwardButton,
                {}, QPoint(20, 20));
    };
    go(true);
    QCOMPARE(browser->source(), QUrl("chm:/b.htm"));
    go(true);
    QCOMPARE(browser->source(), QUrl("chm:/a.htm"));
    QVERIFY(!back->isEnabled() && forward->isEnabled());
    go(false);
    QCOMPARE(browser->source(), QUrl("chm:/b.htm"));
    go(false);
    QCOMPARE(browser->source(), QUrl("chm:/c.htm"));
    QVERIFY(back->isEnabled() && !forward->isEnabled());
}

// The page moves the selection in the contents, and moving that selection shows a page, as the
// next test checks. This test makes sure the first does not set off the second.
void TestHelpViewer::contentsFollowThePage()
{
    const auto window = openWindow();
    QVERIFY(window);
    auto *contents = Part<QTreeWidget>(*window, "HelpContents");
    THelpBrowser *browser = Browser(*window);
    QCOMPARE(contents->currentItem()->text(0), QStringLiteral("Accueil"));
    // By a link of the page.
    browser->pressLink(1);
    QCOMPARE(browser->source(), QUrl("chm:/c.htm"));
    QCOMPARE(contents->currentItem()->text(0), QStringLiteral("Cœur"));
    // By Précédent.
    browser->backward();
    QCOMPARE(contents->currentItem()->text(0), QStringLiteral("Accueil"));
    // Following never shows another page, nor adds to the history.
    QCOMPARE(browser->source(), QUrl("chm:/a.htm"));
    QVERIFY(!browser->isBackwardAvailable());
}

void TestHelpViewer::contentsShowAsTheKeyboardMoves()
{
    const auto window = openWindow();
    QVERIFY(window);
    auto *contents = Part<QTreeWidget>(*window, "HelpContents");
    THelpBrowser *browser = Browser(*window);
    // The second and third entries are children of the first. In a closed tree, Down from Accueil
    // would have no row to go to.
    contents->expandAll();
    contents->setFocus();
    QTest::keyClick(contents, Qt::Key_Down);
    QCOMPARE(browser->source(), QUrl("chm:/b.htm"));
    QTest::keyClick(contents, Qt::Key_Down);
    QCOMPARE(browser->source(), QUrl("chm:/c.htm"));
    QTest::keyClick(contents, Qt::Key_Home);
    QCOMPARE(browser->source(), QUrl("chm:/a.htm"));
}

// A row gives the letters typed, the entry selected after the last of them, and the page its
// button opens. For "ecra", the letters up to "ecr" still match Écrire, and the final "a" moves on
// to Ecran. For "abx", "ab" selects Abeille, and the "x", which matches nothing, leaves it
// selected.
void TestHelpViewer::keywordSelectsTheFirstMatch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QUrl>("shown");
    QTest::newRow("first letters") << "ab"
                                   << "Abeille" << QUrl("chm:/a.htm");
    QTest::newRow("accents and case ignored") << "ECR"
                                              << "Écrire" << QUrl("chm:/b.htm");
    QTest::newRow("the first of two matches") << "ec"
                                              << "Écrire" << QUrl("chm:/b.htm");
    QTest::newRow("further letters choose the next") << "ecra"
                                                     << "Ecran" << QUrl("chm:/c.htm");
    QTest::newRow("nothing matching keeps the last choice") << "abx"
                                                            << "Abeille" << QUrl("chm:/a.htm");
}

void TestHelpViewer::keywordSelectsTheFirstMatch()
{
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    QFETCH(QUrl, shown);
    auto window = std::make_unique<THelpWindow>(m_helpFile);
    window->showIndex();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *keyword = Part<QLineEdit>(*window, "HelpKeyword");
    auto *index = Part<QTreeWidget>(*window, "HelpIndex");
    // Starts from c.htm, so that a row expecting a.htm or b.htm cannot pass on the page already
    // there.
    window->showTopic("c.htm");
    // The letters arrive one by one, so the selection is worked out again for each longer
    // beginning, as it is for a user.
    QTest::keyClicks(keyword, typed);
    QCOMPARE(index->currentItem()->text(0), selected);
    Part<QPushButton>(*window, "HelpIndexShow")->click();
    QCOMPARE(Browser(*window)->source(), shown);
}

// Titles are expected in the order of their spelt-out form: "coeur" comes before "commandes"
// because e comes before m. Neither the order of the files nor the raw code of œ, which is above
// that of m, would give this.
void TestHelpViewer::search_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("one word, accents and case ignored")
        << "eleve" << QStringList({"Accueil", "Cœur du sujet", "Commandes"});
    // a.htm has "élève" but not "liste", so it drops out and the other two pages remain.
    QTest::newRow("every word must be there")
        << "élève liste" << QStringList({"Cœur du sujet", "Commandes"});
    QTest::newRow("a ligature as two letters")
        << "COEUR" << QStringList({"Accueil", "Cœur du sujet"});
    // The pages have "liste", of which this is just the beginning.
    QTest::newRow("whole words only") << "list" << QStringList();
    // The word is a keyword of the index but stands in no page, so a keyword alone must not bring
    // a result.
    QTest::newRow("a word of no page") << "zèbre" << QStringList();
}

void TestHelpViewer::search()
{
    QFETCH(QString, words);
    QFETCH(QStringList, titles);
    const auto window = openWindow();
    QVERIFY(window);
    auto *tabs = Part<QTabWidget>(*window, "HelpTabs");
    tabs->setCurrentWidget(Part<QWidget>(*window, "HelpSearchTab"));
    // Typed as a whole: the test's keys are ASCII ones.
    Part<QLineEdit>(*window, "HelpSearchWords")->insert(words);
    Part<QPushButton>(*window, "HelpSearchRun")->click();
    auto *found = Part<QTreeWidget>(*window, "HelpFound");
    QCOMPARE(Texts(found), titles);
    // The status line speaks only when nothing was found, and is empty beside a list of results.
    QCOMPARE(Part<QLabel>(*window, "HelpSearchStatus")->text(),
        titles.isEmpty() ? QStringLiteral("Aucune rubrique trouvée.") : QString());
}

void TestHelpViewer::searchedWordsAreMarked()
{
    const auto window = openWindow();
    QVERIFY(window);
    THelpBrowser *browser = Browser(*window);
    Part<QTabWidget>(*window, "HelpTabs")
        ->setCurrentWidget(Part<QWidget>(*window, "HelpSearchTab"));
    auto *field = Part<QLineEdit>(*window, "HelpSearchWords");
    QTest::keyClicks(field, "eleve liste");
    // Return in the field must start the search without the button, then move the focus to the
    // results with the first one selected, so the keyboard alone is enough.
    QTest::keyClick(field, Qt::Key_Return);
    auto *found = Part<QTreeWidget>(*window, "HelpFound");
    QVERIFY(found->hasFocus());
    QCOMPARE(found->currentItem()->text(0), QStringLiteral("Cœur du sujet"));
    Part<QPushButton>(*window, "HelpSearchShow")->click();
    QCOMPARE(browser->source(), QUrl("chm:/c.htm"));
    // The marked text is the page's own spelling, not what was typed. "Eleve" is marked without
    // the "l'" before it, since the apostrophe parts words.
    QCOMPARE(Marked(browser), QStringList({"Eleve", "liste"}));
    // Marks belong to the page found: another page shows none, and they come back with it.
    window->showTopic("b.htm");
    QCOMPARE(Marked(browser), QStringList());
    browser->backward();
    QCOMPARE(Marked(browser), QStringList({"Eleve", "liste"}));
}

void TestHelpViewer::pageForAScreenReader()
{
    const auto window = openWindow();
    QVERIFY(window);
    THelpBrowser *browser = Browser(*window);
    QAccessibleInterface *page = QAccessible::queryAccessibleInterface(browser);
    QVERIFY(page);
    QCOMPARE(page->role(), QAccessible::Document);
    QCOMPARE(page->text(QAccessible::Name), QStringLiteral("Accueil"));
    QVERIFY(page->textInterface());
    QVERIFY(page->textInterface()
                ->text(0, page->textInterface()->characterCount())
                .contains(QStringLiteral("Un élève lit la page des commandes")));
    // The page's children are its links and nothing else; the running text is reached through the
    // text interface.
    QCOMPARE(page->childCount(), 2);
    const QStringList names = {"page des commandes", "page du cœur"};
    const QStringList targets = {"chm:/b.htm", "chm:/c.htm"};
    for (int at = 0; at < 2; ++at) {
        QAccessibleInterface *link = page->child(at);
        QVERIFY(link && link->isValid());
        QCOMPARE(link->role(), QAccessible::Link);
        // The second name covers the plain and the bold piece of the link as one text.
        QCOMPARE(link->text(QAccessible::Name), names[at]);
        QCOMPARE(link->text(QAccessible::Description), targets[at]);
        QCOMPARE(link->parent(), page);
        QCOMPARE(page->indexOfChild(link), at);
        QVERIFY(link->state().focusable);
        QVERIFY(!link->rect().isEmpty());
        // rect() and childAt() both work in screen coordinates, so the middle of a link must lead
        // back to it. Pointers are compared, which means the page has to hand out the same object
        // for a link each time.
        QCOMPARE(page->childAt(link->rect().center().x(), link->rect().center().y()), link);
    }
    // Pressed through its action, a link shows its page; the page's name and links follow.
    QAccessibleInterface *second = page->child(1);
    // This pointer is kept across the change of page on purpose. A screen reader may do the same,
    // so the old link must still answer, and say that it is no longer valid.
    QVERIFY(second->actionInterface());
    QCOMPARE(second->actionInterface()->actionNames(),
        QStringList(QAccessibleActionInterface::pressAction()));
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(browser->source(), QUrl("chm:/c.htm"));
    QVERIFY(!second->isValid());
    QCOMPARE(page->text(QAccessible::Name), QStringLiteral("Cœur du sujet"));
    QCOMPARE(page->childCount(), 0);
}

void TestHelpViewer::tabMovesFromLinkToLink()
{
    const auto window = openWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    THelpBrowser *browser = Browser(*window);
    browser->setFocus();
    // The focus events themselves are read on the real bus by the desktop scenario: offscreen,
    // Qt delivers none.
    QTest::keyClick(browser, Qt::Key_Tab);
    QTest::keyClick(browser, Qt::Key_Tab);
    QTest::keyClick(browser, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(browser->focusedLink(), 0);
    QAccessibleInterface *page = QAccessible::queryAccessibleInterface(browser);
    QVERIFY(page->child(0)->state().focused);
    QVERIFY(!page->child(1)->state().focused);
    // Enter on the link reached shows its page.
    QTest::keyClick(browser, Qt::Key_Return);
    QCOMPARE(browser->source(), QUrl("chm:/b.htm"));
}

// Each row lists what Tab must reach with that tab open, in order. The toolbar and the page are
// common to all three, and the controls between them belong to the tab. "qt_tabwidget_tabbar" is
// the name Qt itself gives to the bar of a QTabWidget.
void TestHelpViewer::focusIsSeen_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("controls");
    // Précédent and Suivant wait for a history, and take no focus meanwhile.
    const QStringList toolbar = {"HelpHide", "HelpPrint", "qt_tabwidget_tabbar"};
    QTest::newRow("Sommaire") << 0 << toolbar + QStringList({"HelpContents", "HelpBrowser"});
    QTest::newRow("Index") << 1
                           << toolbar
            + QStringList({"HelpKeyword", "HelpIndex", "HelpIndexShow", "HelpBrowser"});
    QTest::newRow("Rechercher") << 2
                                << toolbar
            + QStringList(
                {"HelpSearchWords", "HelpSearchRun", "HelpFound", "HelpSearchShow", "HelpBrowser"});
}

void TestHelpViewer::focusIsSeen()
{
    QFETCH(int, tab);
    QFETCH(QStringList, controls);
    const auto window = openWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    Part<QTabWidget>(*window, "HelpTabs")->setCurrentIndex(tab);
    // Every control of the window that takes the focus, in the order Tab reaches them.
    QList<QWidget *> reached;
    QStringList names;
    // The focus chain is a ring that also runs through hidden, disabled and unfocusable widgets,
    // hence the conditions. A widget with a focus proxy is left out because it hands its focus to
    // another. The walk ends when it is back at the window.
    for (QWidget *widget = window->nextInFocusChain(); widget != window.get();
         widget = widget->nextInFocusChain())
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
            && !widget->focusProxy()) {
            reached << widget;
            names << widget->objectName();
        }
    QCOMPARE(names, controls);
    QWidget *elsewhere = Part<QToolButton>(*window, "HelpPrint");
    for (QWidget *control : reached) {
        // The focus must first be on another control, or the picture taken before would already
        // show the band. Print serves for all but itself, and Hide stands in for it.
        QWidget *away = control == elsewhere ? Part<QToolButton>(*window, "HelpHide") : elsewhere;
        away->setFocus();
        // The points below are in widget coordinates and are used as image pixels, which agree at
        // a device pixel ratio of 1.
        const QImage before = window->grab().toImage();
        control->setFocus();
        QVERIFY(control->hasFocus());
        const QImage after = window->grab().toImage();
        // The band's pixels along the control's top and left edges (the current tab's, for
        // the tab bar), against what stood there before: the change a user sees.
        QRect box(control->mapTo(window.get(), QPoint(0, 0)), control->size());
        if (auto *bar = qobject_cast<QTabBar *>(control))
            box = QRect(bar->mapTo(window.get(), bar->tabRect(bar->currentIndex()).topLeft()),
                bar->tabRect(bar->currentIndex()).size());
        // Starts above 21, the highest possible ratio, so the first pixel compared replaces it.
        double weakest = 99;
        // Four pixels are left out at either end to keep clear of the corners. The lowest ratio is
        // kept, not the average: a single pixel that did not change counts as 1 and fails the
        // control.
        for (int x = box.left() + 4; x < box.right() - 4; ++x)
            weakest = std::min(
                weakest, Contrast(before.pixelColor(x, box.top()), after.pixelColor(x, box.top())));
        for (int y = box.top() + 4; y < box.bottom() - 4; ++y)
            weakest = std::min(weakest,
                Contrast(before.pixelColor(box.left(), y), after.pixelColor(box.left(), y)));
        QVERIFY2(weakest >= 3.0,
            qPrintable(QStringLiteral("%1: %2:1").arg(control->objectName()).arg(weakest)));
    }
}

void TestHelpViewer::focusBandIsPaintedOnce()
{
    const auto window = openWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto *contents = Part<QTreeWidget>(*window, "HelpContents");
    // Declared after the window and so destroyed before it. Qt drops an event filter when the
    // filter object is destroyed, so the tree is not left with a dead one.
    PaintCounter painted;
    contents->installEventFilter(&painted);
    // Puts the focus elsewhere first, so that giving it to the contents is a real change that
    // brings the band.
    Part<QToolButton>(*window, "HelpHide")->setFocus();
    contents->setFocus();
    // Lets the paints due to the focus change itself go by before counting starts. If the band
    // caused a paint and that paint moved the band again, the count below would keep growing.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Once placed, the band brings no paint of the control it frames, round after round.
    painted.count = 0;
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    QCOMPARE(painted.count, 0);
}

void TestHelpViewer::focusedLinkIsMarked()
{
    const auto window = openWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    THelpBrowser *browser = Browser(*window);
    browser->setFocus();
    // Taken with the focus already in the page, so the only difference from the later picture is
    // the one the Tab key makes.
    const QImage before = browser->viewport()->grab().toImage();
    QTest::keyClick(browser, Qt::Key_Tab);
    QCOMPARE(browser->focusedLink(), 0);
    const QImage after = browser->viewport()->grab().toImage();
    // The link's box, where its text was blue on white, now stands out by 3:1 at least.
    const THelpLink link = browser->links().at(0);
    QTextCursor cursor(browser->document());
    // Each cursor rectangle is a thin upright line at one position. Joining the one just after the
    // link's start to the one just before its end gives a box inside the link, provided that both
    // are on the same line of text.
    cursor.setPosition(link.Start + 1);
    const QRect start = browser->cursorRect(cursor);
    cursor.setPosition(link.End - 1);
    const QRect box = start.united(browser->cursorRect(cursor));
    int changed = 0;
    int strong = 0;
    // The bottom and right of a QRect are its last row and column, so both loops include them.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                ++changed;
                strong += Contrast(before.pixelColor(x, y), after.pixelColor(x, y)) >= 3.0;
            }
    // More than half the box must change, which a thin outline or an underline would not do. In a
    // box of 100 by 16 that means at least 801 pixels, and of 801 changed at least 401 must reach
    // 3:1. The rest may fall short, as the smoothed edges of letters do.
    QVERIFY2(changed > box.width() * box.height() / 2, qPrintable(QString::number(changed)));
    QVERIFY2(strong > changed / 2, qPrintable(QStringLiteral("%1 of %2").arg(strong).arg(changed)));
}

void TestHelpViewer::printsThePage()
{
    const auto window = openWindow();
    QVERIFY(window);
    window->showTopic("b.htm");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_dir.filePath("page.pdf");
    printer.setOutputFileName(pdf);
    // The printer is handed over ready to write to a file, so the test needs no print dialog. The
    // title of the page is expected as the name of the document.
    window->printPage(&printer);
    QCOMPARE(printer.docName(), QStringLiteral("Commandes"));
    QProcess text;
    // The dash makes pdftotext write to standard output. Reading the text back shows that the PDF
    // holds real characters, accents included, and not just a picture of the page.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished());
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains(QStringLiteral("ÉLÈVE et maître")), qPrintable(printed));
}

// Makes a main() with the application object that widgets need. The moc output is included after
// it because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
