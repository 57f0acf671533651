/*
 * Tests the help viewer against a real compiled help file, built once with chmcmd from the small
 * project below. The tests go from the inside out: reading the compiled file, parsing its sitemaps
 * and turning topic names into URLs, then the window with its tabs, links and error messages, and
 * last the component that opens such windows from a form. They share the one compiled file, and
 * windows still open are deleted after each test so that the next one counts from none. Expected
 * titles, entries and pages all come from the constants near the top, so a change there reaches
 * many tests.
 */
#include "clicklink.h"
#include "helpwindows.h"
#include "keyrecorder.h"
#include "tchmfile.h"
#include "thelpbrowser.h"
#include "thelpentry.h"
#include "thelpwindow.h"
#include "thhcomp.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QTreeWidget>
#include <QtTest>

// Qt Test runs the private slots in the order declared here, and calls a slot ending in _data
// first to fill the table of the test it is named after.
class TestHelp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void systemData();
    void readSitemap_data();
    void readSitemap();
    void topicUrl_data();
    void topicUrl();
    void opensOnTheIndex();
    void opensOnTheContents();
    void linksInsideTheFile();
    void picturesInsideTheFileOnly();
    void indexEntryShowsItsPage();
    void missingPageIsReported();
    void unreadableFile_data();
    void unreadableFile();
    void bareNameIsLookedForBesideTheExecutable();
    void oneWindowPerFileUntilClosed();
    void f1KeyPreview_data();
    void f1KeyPreview();

private:
    // Holds the project's sources and the compiled file for the whole run, and is removed with the
    // test object.
    QTemporaryDir m_dir;
    QString m_helpFile;
};

namespace {

// systemData expects the title, default topic, contents and index named here to come back from the
// compiled file. A page that isn't listed under FILES is missing for the tests, as absente.htm is.
const char *const Project = R"(
[OPTIONS]
Compiled file=essai.chm
Contents file=toc.hhc
Index file=idx.hhk
Default topic=a.htm
Title=Aide d'essai é

[FILES]
a.htm
sub/b.htm
pic.png
)";

// Links down into a folder, shows a picture and carries the anchor "fin", to which page B links
// back.
const char *const PageA = R"(<html><head><meta charset="utf-8"><title>A</title></head><body>
<h1>Page A é</h1><p><a href="sub/b.htm">vers B</a></p><p><img src="pic.png"></p>
<p>Assez de texte pour défiler.</p><a name="fin"></a><p>Fin</p></body></html>)";

const char *const PageB = R"(<html><head><meta charset="utf-8"><title>B</title></head><body>
<h1>Page B</h1><p><a href="../a.htm#fin">retour</a></p></body></html>)";

// The name goes in unescaped, so callers can pass entities for the parser to decode. The
// two-argument arg() fills both places in one pass, so a "%2" inside a name would stay as it is.
QString Entry(const QString &name, const QString &local)
{
    return QStringLiteral("<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"%1\">"
                          "<param name=\"Local\" value=\"%2\"></OBJECT>\n")
        .arg(name, local);
}

// The inner list follows Page A directly, which makes Page B its child. Absente names a page that
// the project doesn't contain.
const QString Contents = QStringLiteral("<HTML><BODY><UL>\n") + Entry("Page A", "a.htm")
    + QStringLiteral("<UL>") + Entry("Page B", "sub/b.htm") + QStringLiteral("</UL>")
    + Entry("Absente", "absente.htm") + QStringLiteral("</UL></BODY></HTML>\n");

// Out of alphabetical order, so that opensOnTheIndex can tell that the window keeps the order of
// the file.
const QString Index = QStringLiteral("<HTML><BODY><UL>\n")
    + Entry("Z&egrave;bre &amp; cie", "sub/b.htm") + Entry("Abeille", "a.htm")
    + Entry("Absente", "absente.htm") + QStringLiteral("</UL></BODY></HTML>\n");

// Opaque and saved as PNG, which loses nothing, so the drawn picture can be found by exact
// comparison.
constexpr QRgb PictureColour = 0xff123456;

// Creates the folders on the way, as sub/b.htm needs, and counts a short write as a failure.
bool Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The entries as one line: "name=local", children in brackets, neighbours after "; ".
QString Flattened(const std::vector<THelpEntry> &entries)
{
    QStringList parts;
    for (const THelpEntry &entry : entries) {
        QString part = entry.Name + QLatin1Char('=') + entry.Local;
        if (!entry.Children.empty())
            part += QLatin1Char('[') + Flattened(entry.Children) + QLatin1Char(']');
        parts << part;
    }
    return parts.join(QStringLiteral("; "));
}

// Leaves children out: a nested entry that wrongly came to the top would show up here as an extra
// text.
QStringList TopTexts(const QTreeWidget *tree)
{
    QStringList texts;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        texts << tree->topLevelItem(row)->text(0);
    return texts;
}

THelpBrowser *Browser(THelpWindow &window)
{
    return window.findChild<THelpBrowser *>(QStringLiteral("HelpBrowser"));
}

QTreeWidget *Tree(THelpWindow &window, const char *name)
{
    return window.findChild<QTreeWidget *>(QString::fromLatin1(name));
}

// The list of the tab shown: the contents are their tab, the index's list stands in its tab.
QWidget *CurrentTab(THelpWindow &window)
{
    QWidget *tab = window.findChild<QTabWidget *>(QStringLiteral("HelpTabs"))->currentWidget();
    if (qobject_cast<QTreeWidget *>(tab))
        return tab;
    return tab->findChild<QTreeWidget *>();
}

// A failed check returns from this helper alone: the failure is recorded, but the calling test
// runs on to its next check.
void ClickItem(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> items
        = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    // The text must be unique in the whole tree, nested entries included, or the click could land
    // on the wrong one.
    QVERIFY2(items.size() == 1, qPrintable(text));
    // An item scrolled out of view has its rectangle outside the viewport, where a click would
    // miss it.
    tree->scrollToItem(items.first());
    QTest::mouseClick(
        tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(items.first()).center());
}

} // namespace

// When a check fails here, Qt Test runs none of the test functions, since they all need the
// compiled file.
void TestHelp::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString source = m_dir.filePath(QStringLiteral("source"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(PictureColour);
    QVERIFY(Write(source + "/essai.hhp", Project));
    QVERIFY(Write(source + "/toc.hhc", Contents.toUtf8()));
    QVERIFY(Write(source + "/idx.hhk", Index.toUtf8()));
    QVERIFY(Write(source + "/a.htm", PageA));
    QVERIFY(Write(source + "/sub/b.htm", PageB));
    QVERIFY(picture.save(source + "/pic.png"));

    QProcess chmcmd;
    // The project names its files relative to its own folder, and essai.chm is looked for there
    // afterwards.
    chmcmd.setWorkingDirectory(source);
    chmcmd.start(QStringLiteral("chmcmd"), {QStringLiteral("essai.hhp")});
    // This fails too when chmcmd isn't installed; the error string then says that it could not be
    // started.
    QVERIFY2(chmcmd.waitForFinished(), qPrintable(chmcmd.errorString()));
    QVERIFY2(chmcmd.exitCode() == 0, chmcmd.readAllStandardOutput().constData());
    m_helpFile = source + "/essai.chm";
    QVERIFY(QFileInfo::exists(m_helpFile));
}

// Runs after failed tests too, so a window left behind by an early return can't upset the window
// counts of the next test.
void TestHelp::cleanup()
{
    qDeleteAll(HelpWindows());
}

void TestHelp::systemData()
{
    TChmFile file;
    QCOMPARE(file.open(m_helpFile), QString());
    QCOMPARE(file.Title, QStringLiteral("Aide d'essai é"));
    QCOMPARE(file.DefaultTopic, QStringLiteral("a.htm"));
    QCOMPARE(file.ContentsFile, QStringLiteral("toc.hhc"));
    QCOMPARE(file.IndexFile, QStringLiteral("idx.hhk"));
    // The page must come back byte for byte. A missing object gives nullopt, which keeps it apart
    // from an object that is there but empty.
    QCOMPARE(file.read(QStringLiteral("/sub/b.htm")), std::optional<QByteArray>(PageB));
    QCOMPARE(file.read(QStringLiteral("/absente.htm")), std::nullopt);
}

// Each row pairs a sitemap with the tree expected from it, in the notation of Flattened.
void TestHelp::readSitemap_data()
{
    QTest::addColumn<QString>("sitemap");
    QTest::addColumn<QString>("entries");
    const QString a = Entry("A", "a.htm");
    const QString b = Entry("B", "b.htm");
    const QString c = Entry("C", "c.htm");
    QTest::newRow("a list after an entry holds its children")
        << "<UL>" + a + "<UL>" + b + "</UL>" + c + "</UL>"
        << "A=a.htm[B=b.htm]; C=c.htm";
    QTest::newRow("two levels deep") << "<UL>" + a + "<UL>" + b + "<UL>" + c + "</UL></UL></UL>"
                                     << "A=a.htm[B=b.htm[C=c.htm]]";
    QTest::newRow("entities and accents decoded")
        << "<UL>" + Entry("Z&egrave;bre &amp; cie &#233;", "z.htm") + "</UL>"
        << "Zèbre & cie é=z.htm";
    // The first Name is the keyword and the later ones title its topics. The first Name and the
    // first Local are taken separately, hence "Mot" with un.htm and not "Sujet 1".
    QTest::newRow("first name and first page of an entry with several topics")
        << R"(<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="Mot">
               <param name="Name" value="Sujet 1"><param name="Local" value="un.htm">
               <param name="Name" value="Sujet 2"><param name="Local" value="deux.htm">
               </OBJECT></UL>)"
        << "Mot=un.htm";
    QTest::newRow("site properties are no entry")
        << R"(<OBJECT type="text/site properties"><param name="Name" value="X"></OBJECT>)" + a
        << "A=a.htm";
    QTest::newRow("any letter case, single quotes and bare values")
        << R"(<ul><li><object TYPE='Text/Sitemap'><PARAM NAME=Name VALUE='Q r'>
               <param name=local value=q.htm></object></ul>)"
        << "Q r=q.htm";
    // The two leading closings have no list to close. After A one closing too many comes again,
    // and B must still land at the top beside A.
    QTest::newRow("closing lists beyond the top are ignored")
        << "</UL></UL><UL>" + a + "</UL></UL>" + b << "A=a.htm; B=b.htm";
    // The inner list has no entry before it to become the parent, so A must not be lost with it.
    QTest::newRow("a list before any entry stays at the top") << "<UL><UL>" + a + "</UL></UL>"
                                                              << "A=a.htm";
    QTest::newRow("an entry without a name is left out")
        << "<UL>" + Entry("", "vide.htm") + b + "</UL>"
        << "B=b.htm";
    // The second object is never closed, and even its value has no end quote: it is dropped while
    // A, already complete, is kept.
    QTest::newRow("cut off in the middle of an entry")
        << "<UL>" + a + R"(<LI><OBJECT type="text/sitemap"><param name="Name" value="B)"
        << "A=a.htm";
}

void TestHelp::readSitemap()
{
    QFETCH(QString, sitemap);
    QFETCH(QString, entries);
    // Comparing one line of text makes a failure print both trees in full.
    QCOMPARE(Flattened(ReadSitemap(sitemap)), entries);
}

void TestHelp::topicUrl_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("objectPath");
    // Names without a leading slash count from the root of the compiled file.
    QTest::newRow("relative page") << "a.htm" << QUrl("chm:/a.htm") << "/a.htm";
    QTest::newRow("rooted page in a folder")
        << "/sub/b.htm" << QUrl("chm:/sub/b.htm") << "/sub/b.htm";
    // Everything up to the "::" is dropped. The anchor stays in the URL, for scrolling, but is
    // left out of the object path, since it names no object.
    QTest::newRow("in-file form with an anchor")
        << "ms-its:Listorama.chm::/sub/b.htm#fin" << QUrl("chm:/sub/b.htm#fin") << "/sub/b.htm";
    QTest::newRow("blanks around") << "  a.htm " << QUrl("chm:/a.htm") << "/a.htm";
    // The object path must be in decoded form, because objects are looked up by their plain name
    // and not by a percent-encoded one.
    QTest::newRow("blank and accent in the name")
        << "mon été.htm" << QUrl("chm:/mon été.htm") << "/mon été.htm";
}

void TestHelp::topicUrl()
{
    QFETCH(QString, local);
    QFETCH(QUrl, url);
    QFETCH(QString, objectPath);
    QCOMPARE(HelpTopicUrl(local), url);
    // Takes the URL that HelpTopicUrl made, not the one in the table, so the two functions are
    // checked as the chain they form.
    QCOMPARE(HelpObjectPath(HelpTopicUrl(local)), objectPath);
}

void TestHelp::opensOnTheIndex()
{
    THelpWindow window(m_helpFile);
    window.showIndex();
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Aide d'essai é"));
    // Compares pointers: the list in the front tab must be the index's own widget.
    QCOMPARE(CurrentTab(window), Tree(window, "HelpIndex"));
    QCOMPARE(
        TopTexts(Tree(window, "HelpIndex")), QStringList({"Zèbre & cie", "Abeille", "Absente"}));
    // The index only chooses the tab; the page beside it is still the default topic of the
    // project.
    QCOMPARE(Browser(window)->source(), QUrl("chm:/a.htm"));
    QVERIFY(Browser(window)->toPlainText().contains(QStringLiteral("Page A é")));
}

void TestHelp::opensOnTheContents()
{
    THelpWindow window(m_helpFile);
    window.showDefaultTopic();
    QTreeWidget *contents = Tree(window, "HelpContents");
    QCOMPARE(CurrentTab(window), contents);
    // Page B is missing here because it hangs under Page A, as the next two checks show.
    QCOMPARE(TopTexts(contents), QStringList({"Page A", "Absente"}));
    QCOMPARE(contents->topLevelItem(0)->childCount(), 1);
    QCOMPARE(contents->topLevelItem(0)->child(0)->text(0), QStringLiteral("Page B"));
    QCOMPARE(Browser(window)->source(), QUrl("chm:/a.htm"));
}

void TestHelp::linksInsideTheFile()
{
    THelpWindow window(m_helpFile);
    window.showDefaultTopic();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    THelpBrowser *browser = Browser(window);

    ClickLink(browser, QStringLiteral("vers B"));
    // The retrying comparison keeps events running until the page changes or the time runs out, so
    // the test doesn't depend on the click acting at once.
    QTRY_COMPARE(browser->source(), QUrl("chm:/sub/b.htm"));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Page B")));

    // A relative link from a page in a folder leads back up, to an anchor.
    ClickLink(browser, QStringLiteral("retour"));
    QTRY_COMPARE(browser->source(), QUrl("chm:/a.htm#fin"));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Page A é")));
}

void TestHelp::picturesInsideTheFileOnly()
{
    THelpWindow window(m_helpFile);
    window.showDefaultTopic();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    THelpBrowser *browser = Browser(window);
    // Takes what is really painted, so a picture that was loaded but never drawn would fail.
    const QImage shown = browser->viewport()->grab().toImage();
    bool found = false;
    // Both loops test found, so the first matching pixel ends the whole search.
    for (int y = 0; y < shown.height() && !found; ++y)
        for (int x = 0; x < shown.width() && !found; ++x)
            found = shown.pixel(x, y) == PictureColour;
    QVERIFY2(found, "the page's picture is not drawn");
    // The same picture beside the file on disk is out of reach of a page: a clear pixel
    // stands in for it.
    const QUrl onDisk = QUrl::fromLocalFile(QFileInfo(m_helpFile).absolutePath() + "/pic.png");
    // initTestCase saved pic.png in this very folder and the compiled file stands beside it, so
    // the file does exist and its absence can't explain the answer.
    const QImage answered
        = browser->loadResource(QTextDocument::ImageResource, onDisk).value<QImage>();
    QCOMPARE(answered.size(), QSize(1, 1));
    QCOMPARE(answered.pixelColor(0, 0).alpha(), 0);
}

void TestHelp::indexEntryShowsItsPage()
{
    THelpWindow window(m_helpFile);
    window.showIndex();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window starts on a.htm, so arriving at b.htm can only come from this click. The entry is
    // sought by its decoded text.
    ClickItem(Tree(window, "HelpIndex"), QStringLiteral("Zèbre & cie"));
    QTRY_COMPARE(Browser(window)->source(), QUrl("chm:/sub/b.htm"));
    QVERIFY(Browser(window)->toPlainText().contains(QStringLiteral("Page B")));
}

void TestHelp::missingPageIsReported()
{
    THelpWindow window(m_helpFile);
    window.showIndex();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // This entry is in the index, but its page was never compiled in.
    ClickItem(Tree(window, "HelpIndex"), QStringLiteral("Absente"));
    QTRY_COMPARE(Browser(window)->toPlainText(),
        QStringLiteral("La page « absente.htm » est absente du fichier d'aide."));
    // The page shown before the message comes back when asked for again.
    window.showTopic(QStringLiteral("a.htm"));
    QVERIFY(Browser(window)->toPlainText().contains(QStringLiteral("Page A é")));
}

// The content says what to put at the path: a null array writes nothing, an empty one makes an
// empty file, and "half" stands for the first half of the real help file. The %1 of a message is
// the path shown.
void TestHelp::unreadableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    const QString missing = QStringLiteral("Le fichier d'aide « %1 » est introuvable.");
    const QString unreadable = QStringLiteral(
        "Le fichier d'aide « %1 » est illisible : ce n'est pas un fichier d'aide compilé "
        "valide, ou il ne peut pas être lu.");
    QTest::newRow("missing") << "absent.chm" << QByteArray() << missing;
    // ENOTDIR: a path that runs through a regular file.
    QTest::newRow("path through a regular file") << "texte.txt/aide.chm" << QByteArray() << missing;
    // The test makes this folder itself. The slash is cut off before the window gets the path, so
    // the message shows the name without it.
    QTest::newRow("a folder") << "dossier.chm/" << QByteArray()
                              << QStringLiteral("« %1 » n'est pas un fichier d'aide.");
    QTest::newRow("empty file") << "vide.chm" << QByteArray("") << unreadable;
    QTest::newRow("not a help file")
        << "faux.chm" << QByteArray("ITSF mais pas vraiment") << unreadable;
    QTest::newRow("cut in half") << "moitie.chm" << QByteArray("half") << unreadable;
    // Otherwise the message would read backwards from the override on, and over two lines.
    QTest::newRow("a crafted name")
        << QStringLiteral("aide\u202emhc.txt\nligne2.chm") << QByteArray("x") << unreadable;
}

void TestHelp::unreadableFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    // Gives the row "texte.txt/aide.chm" the regular file that its path runs through.
    QVERIFY(Write(dir.filePath("texte.txt"), "du texte"));
    QVERIFY(QDir(dir.path()).mkdir("dossier.chm"));
    QString path = dir.filePath(name);
    if (content == "half") {
        QFile whole(m_helpFile);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        // A genuine beginning with the rest gone gets further into reading than plain text would.
        content = whole.read(whole.size() / 2);
    }
    // Tests for null and not for empty, or the row with the empty file would never create it and
    // would turn into a second missing one.
    if (!content.isNull())
        QVERIFY(Write(path, content));
    if (path.endsWith('/'))
        path.chop(1);

    THelpWindow window(path);
    window.showIndex();
    // The override character and the line break are each shown as a question mark, so the crafted
    // name reads "aide?mhc.txt?ligne2.chm". Paths with neither pass through unchanged.
    const QString shown
        = message.arg(QString(path).replace(QChar(0x202e), u'?').replace(u'\n', u'?'));
    QCOMPARE(Browser(window)->toPlainText(), shown);
    QCOMPARE(Tree(window, "HelpIndex")->topLevelItemCount(), 0);
    QCOMPARE(Tree(window, "HelpContents")->topLevelItemCount(), 0);
    // Asking for the default topic must leave the message standing, since there is no page to put
    // in its place.
    window.showDefaultTopic();
    QCOMPARE(Browser(window)->toPlainText(), shown);
    // No title could be read from the file, so the window falls back on the file's name.
    QCOMPARE(window.windowTitle(), QStringLiteral("Aide - ") + QFileInfo(path).fileName());
}

// Needs a Listorama.chm beside the test program, with another title than the decoy, which is a
// copy of the test's own help file.
void TestHelp::bareNameIsLookedForBesideTheExecutable()
{
    // A decoy of the same name in the current folder must not be the one shown.
    QTemporaryDir current;
    QVERIFY(QFile::copy(m_helpFile, current.filePath("Listorama.chm")));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(current.path()));
    THHComp help;
    help.HelpFile = QStringLiteral("Listorama.chm");
    QWidget form;
    help.Loaded(&form);
    help.DisplayIndex();
    // Put back before the checks, because a failing one returns at once and would leave later
    // tests in a folder that is about to be deleted.
    QDir::setCurrent(before);

    const QString besideExecutable = QCoreApplication::applicationDirPath() + "/Listorama.chm";
    QCOMPARE(help.HelpPath(), besideExecutable);
    const QList<THelpWindow *> windows = HelpWindows();
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first()->helpFile(), besideExecutable);
    // The decoy would give "Aide d'essai é", so the title proves which file was really opened,
    // beyond the path that the window reports.
    QCOMPARE(windows.first()->windowTitle(), QStringLiteral("Aide de LISTORAMA"));
    QCOMPARE(CurrentTab(*windows.first()), Tree(*windows.first(), "HelpIndex"));
}

void TestHelp::oneWindowPerFileUntilClosed()
{
    QWidget form;
    {
        // The inner block ends the component while the form lives on, so the last check sees what
        // its destructor did.
        THHComp help;
        help.HelpFile = m_helpFile;
        help.Loaded(&form);
        QCOMPARE(help.HelpPath(), m_helpFile);
        help.DisplayIndex();
        help.DisplayDefaultTopic();
        // The second call reuses the window of the first and only brings the contents tab to the
        // front.
        QCOMPARE(HelpWindows().size(), 1);
        THelpWindow *window = HelpWindows().first();
        QCOMPARE(CurrentTab(*window), Tree(*window, "HelpContents"));

        help.CloseAll();
        // No events run between the two calls, so the closed window must leave the list at once
        // and not at some later deletion.
        QCOMPARE(HelpWindows().size(), 0);
        // After closing, the component must still be able to open a new window for the same file.
        help.DisplayIndex();
        QCOMPARE(HelpWindows().size(), 1);
    }
    // The component's end closes what it opened.
    QCOMPARE(HelpWindows().size(), 0);
}

void TestHelp::f1KeyPreview_data()
{
    // The modifiers travel as an int and become Qt::KeyboardModifiers again at the key click.
    QTest::addColumn<bool>("inForm");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");
    QTest::newRow("F1 alone opens the help") << true << int(Qt::NoModifier) << true;
    // This flag only tells where on the keyboard the key is, unlike Shift, Ctrl and Alt, so F1
    // still counts as pressed alone.
    QTest::newRow("keypad flag does not count") << true << int(Qt::KeypadModifier) << true;
    QTest::newRow("Shift+F1 is left alone") << true << int(Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+F1 is left alone") << true << int(Qt::ControlModifier) << false;
    QTest::newRow("Alt+F1 is left alone") << true << int(Qt::AltModifier) << false;
    QTest::newRow("Ctrl+Shift+F1 is left alone")
        << true << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    // The preview belongs to the form given to Loaded, so a key press in a window outside it must
    // pass untouched.
    QTest::newRow("F1 in another window is left alone") << false << int(Qt::NoModifier) << false;
}

void TestHelp::f1KeyPreview()
{
    QFETCH(bool, inForm);
    QFETCH(int, modifiers);
    QFETCH(bool, opens);
    QWidget form;
    auto *field = new QLineEdit(&form);
    QWidget other;
    auto *otherField = new QLineEdit(&other);
    THHComp help;
    help.HelpFile = m_helpFile;
    help.Loaded(&form);

    QLineEdit *target = inForm ? field : otherField;
    // Sits on the field itself, so it counts only the presses that were not taken before they got
    // there.
    KeyRecorder reached;
    target->installEventFilter(&reached);
    QTest::keyClick(target, Qt::Key_F1, Qt::KeyboardModifiers(modifiers));

    // Exactly one of two things happens: the help opens and the field sees nothing, or no window
    // opens and the field gets its key press.
    QCOMPARE(HelpWindows().size(), opens ? 1 : 0);
    QCOMPARE(reached.f1Presses, opens ? 0 : 1);
    if (opens) {
        THelpWindow *window = HelpWindows().first();
        QCOMPARE(window->helpFile(), m_helpFile);
        // F1 ends up where DisplayDefaultTopic does, on the contents tab with the default topic.
        QCOMPARE(CurrentTab(*window), Tree(*window, "HelpContents"));
        QCOMPARE(Browser(*window)->source(), QUrl("chm:/a.htm"));
    }
}

// The test class is declared in a source file, so the code that moc generates for it has to be
// included here, after the class.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
