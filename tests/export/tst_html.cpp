// The HTML page of the file list, over a file list with the main window's columns.

#include "expectedoutputs.h"
#include "exporttesting.h"
#include "listviewtohtml.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <stdexcept>

// Checks the HTML export byte for byte: the tests fill a list, let the exporter write or return
// its page, and compare the result with expected bytes or with what a Python parser reads from it.
// The other half concerns saves that stop or fail, where the old file and the folder's entries
// must come out unchanged. Qt Test calls init() and cleanup() around each test and each data row,
// so they share no list and no folder. The declaration lets a table column carry Rows, which
// QFETCH then reads back.
Q_DECLARE_METATYPE(Rows)

class TestHtml : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these by name through the meta-object, so they must stay private slots. A slot
    // ending in _data fills the table for the slot of the same name without that ending.
    void initTestCase();
    void init();
    void cleanup();

    void page_data();
    void page();
    void textsOfTheListAreEscaped();
    void pageInBlocksIsThePageRowByRow();
    void stoppedPageKeepsTheOldFile();
    void browserParserReadsOneTable();
    void missingFoldersAreMade();
    void failureKeepsTheOldFile_data();
    void failureKeepsTheOldFile();

private:
    // Works only between init() and cleanup(), while m_dir is set. The _data slots run before
    // init(), so their tables hold relative names and the test itself calls path().
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<FileList> m_files;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHtml::initTestCase()
{
    // The program's own locale, which orders the rows as a French reader expects.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestHtml::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check returns from init() here, leaving m_files null; Qt Test then doesn't run the
    // test function.
    QVERIFY(m_dir->isValid());
    m_files = std::make_unique<FileList>();
}

void TestHtml::cleanup()
{
    // Also runs after a failed or skipped test. Dropping the QTemporaryDir removes the folder with
    // whatever the test wrote in it.
    m_files.reset();
    m_dir.reset();
}

void TestHtml::page_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QByteArray>("page");
    QTest::newRow("no row") << Rows() << Head + End;
    // The row's cells after its name, its "</tr>" and the "</table>" share one line.
    QTest::newRow("one row") << Rows {Notes} << Head + NotesRow + End;
    // The rows go in backwards, so the page matches only if the list has put them in name order.
    QTest::newRow("three rows") << Rows {Readme, Photo, Notes}
                                << Head + NotesRow + PhotoRow + ReadmeRow + End;
    // The first accents are single characters, while the last "e" is followed by a combining
    // accent. Both must come out as they went in: normalizing the text would change the bytes.
    QTest::newRow("&, <, > and accents")
        << Rows {{QString::fromUtf8("a&b <c> \xc3\xa9t\xc3\xa9 cafe\xcc\x81.txt"), "1 Ko",
               "Fichier <&>", "01/01/2011"}}
        << Head
            + "<tr>\r\n"
              "<td>a&amp;b &lt;c&gt; \xc3\xa9t\xc3\xa9 cafe\xcc\x81.txt</td>\r\n"
              "<td>1 Ko</td><td>Fichier &lt;&amp;&gt;</td><td>01/01/2011</td></tr>"
            + End;
    // An empty sub-item becomes "-", but three spaces stay three spaces and an empty name stays an
    // empty cell. The row with no name sorts first.
    QTest::newRow("empty and blank sub-items")
        << Rows {{"vide.txt", "", "   ", "01/01/2011"}, {"", "2 Ko", "Texte", ""}}
        << Head
            + "<tr>\r\n"
              "<td></td>\r\n"
              "<td>2 Ko</td><td>Texte</td><td>-</td></tr>"
              "<tr>\r\n"
              "<td>vide.txt</td>\r\n"
              "<td>-</td><td>   </td><td>01/01/2011</td></tr>"
            + End;
}

void TestHtml::page()
{
    QFETCH(Rows, rows);
    QFETCH(QByteArray, page);
    AddRows(m_files->list, rows);
    ListViewToHTML(m_files->list, ListName, path("liste.html"));
    QCOMPARE(ReadAll(path("liste.html")), page);
}

void TestHtml::textsOfTheListAreEscaped()
{
    // A list with one column, since the main window's titles have nothing to escape. Its row has
    // no sub-item, so "</tr>" directly follows the name's line.
    TListViewModel list;
    list.addColumn({QStringLiteral("Nom & type"), 210, Qt::AlignLeft});
    AddRows(list, {{"a>b"}});
    QCOMPARE(ListViewHTMLPage(list, QStringLiteral("Liste <&>")),
        QByteArray("<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                   "<title>HTML-Ansicht: Liste &lt;&amp;&gt;</title>\r\n</head>\r\n"
                   "<table border=\"1\" bordercolor=\"#000000\">\r\n<tr>\r\n"
                   "<td><b><center>Nom &amp; type</center></b></td>\r\n</tr>\r\n"
                   "<tr>\r\n<td>a&gt;b</td>\r\n</tr></table>\r\n</html>\r\n"));
}

// The page of many rows, made in blocks from the rows' own texts (Latin-1 or UTF-16), is the page
// of each row's cells escaped one by one.
void TestHtml::pageInBlocksIsThePageRowByRow()
{
    const auto escaped = [](const QString &text) {
        QString escaped = text;
        // "&" has to go first: after the others, the "&lt;" made from "<" would turn into
        // "&amp;lt;".
        escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
        escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
        escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
        return escaped.toUtf8();
    };
    // Plain ASCII with markup, accents within Latin-1, characters beyond it, and a null text. The
    // rows below shift them by one each time, so in four rows each text passes through each
    // column: row 1 has the accents in its name, then the Japanese text, the null text and the
    // markup.
    const QStringList odd = {QStringLiteral("a&b<c>"), QString::fromUtf8("\xc3\xa9t\xc3\xa9"),
        QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac&"), QString()};
    for (int row = 0; row < 6000; ++row)
        AddRows(m_files->list,
            {{QStringLiteral("f%1 ").arg(row, 5, 10, QLatin1Char('0')) + odd.at(row % 4),
                odd.at((row + 1) % 4), odd.at((row + 2) % 4), odd.at((row + 3) % 4)}});
    QByteArray expected = Head;
    for (int row = 0; row < m_files->list.count(); ++row) {
        // Reading the rows back from the list gives them in its own order, so the expected page
        // doesn't depend on how they were sorted.
        const TListItem item = m_files->list.item(row);
        expected += "<tr>\r\n<td>" + escaped(item.Caption) + "</td>\r\n";
        for (int column = 0; column < 3; ++column) {
            const QString text = item.SubItems.value(column);
            expected
                += text.isEmpty() ? QByteArray("<td>-</td>") : "<td>" + escaped(text) + "</td>";
        }
        expected += "</tr>";
    }
    expected += End;

    Blocks written;
    QVERIFY(WriteHTMLPage(m_files->list, ListName, written.sink()));
    // With a single block, the comparison below would say nothing about the joins between blocks.
    QVERIFY(written.blocks.size() > 1);
    // The row number that comes with the last block must be the whole list's count, not that
    // block's share.
    QCOMPARE(written.rows.last(), m_files->list.count());
    QCOMPARE(written.blocks.join(), expected);
}

// A page whose making stops before its end writes nothing: the old file stays byte for byte,
// and nothing is left beside it.
void TestHtml::stoppedPageKeepsTheOldFile()
{
    const QByteArray old = "ancien\r\n";
    QVERIFY(WriteAll(path("liste.html"), old));
    AddManyRows(m_files->list, 20000);
    // Taken once the old file is there and before the save, so a temporary file left behind would
    // show up as an extra entry.
    const QStringList before = Entries(m_dir->path());
    const std::optional<TSaveTarget> target = ConfirmSaveTarget(path("liste.html"), {});
    QVERIFY(target);
    QVERIFY(!SaveWholeFile(*target, StoppedAfter(HTMLPageProducer(m_files->list, ListName), 2)));
    QCOMPARE(ReadAll(path("liste.html")), old);
    QCOMPARE(Entries(m_dir->path()), before);
}

void TestHtml::browserParserReadsOneTable()
{
    // The literal "&amp;" in the name shows that escaping is done exactly once: it is written as
    // "&amp;amp;" and the parser must give "&amp;" back, not "&".
    const QString odd = QString::fromUtf8("a&b <c> \xc3\xa9t\xc3\xa9 cafe\xcc\x81 &amp;.txt");
    AddRows(m_files->list, {Notes, Photo, {odd, "1 Ko", "Fichier", ""}});
    ListViewToHTML(m_files->list, ListName, path("liste.html"));

    QProcess parser;
    parser.start(
        QStringLiteral("python3"), {QStringLiteral(HTML_TABLE_SCRIPT), path("liste.html")});
    // Also false when python3 can't be started, so a machine without it fails this test instead of
    // skipping it.
    QVERIFY(parser.waitForFinished(30000));
    QVERIFY2(parser.exitCode() == 0, parser.readAllStandardError().constData());
    const QJsonObject page = QJsonDocument::fromJson(parser.readAllStandardOutput()).object();
    QCOMPARE(page.value("charset").toString(), QStringLiteral("utf-8"));
    QCOMPARE(page.value("title").toString(), QStringLiteral("HTML-Ansicht: ListView1"));
    const QJsonArray tables = page.value("tables").toArray();
    QCOMPARE(tables.size(), 1);
    // The titles count as the table's first row, and the empty date reads as "-". The outer
    // parentheses keep the macro from splitting the arrays at their commas.
    QCOMPARE(tables.first().toArray(),
        (QJsonArray {QJsonArray {"Nom", "Taille", "Type", "Date de modification"},
            QJsonArray {odd, "1 Ko", "Fichier", "-"}, QJsonArray::fromStringList(Notes),
            QJsonArray::fromStringList(Photo)}));
}

void TestHtml::missingFoldersAreMade()
{
    AddRows(m_files->list, {Notes});
    const QString target = path("un/deux/trois/liste.html");
    ListViewToHTML(m_files->list, ListName, target);
    QCOMPARE(ReadAll(target), Head + NotesRow + End);
}

void TestHtml::failureKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("target"); // in the test's folder
    QTest::addColumn<QString>("cause");
    QTest::newRow("immutable old file") << "immutable"
                                        << "liste.html"
                                        << "permission refusée";
    QTest::newRow("full disk") << "full"
                               << "disque/liste.html"
                               << "plus d'espace libre sur le disque";
    // The subfolder doesn't exist, so the export fails on making it, before there is any file to
    // write.
    QTest::newRow("folder not made on a read-only disk") << "read-only"
                                                         << "disque/sous-dossier/liste.html"
                                                         << "système de fichiers en lecture seule";
    QTest::newRow("folder that is a file") << "file"
                                           << "fichier/liste.html"
                                           << "un élément du chemin n'est pas un dossier";
    QTest::newRow("path through a file") << "file"
                                         << "fichier/sous-dossier/liste.html"
                                         << "un élément du chemin n'est pas un dossier";
}

void TestHtml::failureKeepsTheOldFile()
{
    QFETCH(QString, setup);
    QFETCH(QString, target);
    QFETCH(QString, cause);
    const QByteArray old = "ancien\r\n";
    // In the "file" cases the old file is the one standing where the path needs a folder, so it is
    // "fichier" that must survive, not the target, which can't exist.
    const QString oldFile = setup == QLatin1String("file") ? path("fichier") : path(target);
    // Declared out here so that they last through the final checks and are destroyed on every
    // return, before cleanup() removes the folder.
    std::optional<Mount> disk;
    std::optional<Immutable> immutable;
    if (setup == QLatin1String("full") || setup == QLatin1String("read-only")) {
        if (!IsRoot())
            QSKIP("mounting a small file system needs root");
        QVERIFY(QDir(m_dir->path()).mkdir("disque"));
        disk.emplace(path("disque"), 16);
        QVERIFY(disk->mounted());
        // Written after the mount, which would hide an earlier file, and before the disk becomes
        // read-only.
        QVERIFY(WriteAll(path("disque/liste.html"), old));
        if (setup == QLatin1String("read-only"))
            QVERIFY(disk->makeReadOnly());
    } else {
        QVERIFY(WriteAll(oldFile, old));
    }
    if (setup == QLatin1String("immutable")) {
        // The old file is already written by now: once the attribute is set, even root can't write
        // to it.
        immutable.emplace(path(target));
        if (!immutable->set())
            QSKIP("chattr +i needs root on a file system that has the attribute");
    }
    // More than the small disk holds.
    for (int row = 0; row < 300; ++row)
        AddRows(m_files->list,
            {{QStringLiteral("fichier-%1.txt").arg(row), "1 Ko", "Texte", "01/01/2011 10:00:00"}});
    const QStringList before = Entries(m_dir->path());

    try {
        ListViewToHTML(m_files->list, ListName, path(target));
        // QFAIL records the failure and returns without throwing, so the handler below doesn't
        // catch it.
        QFAIL("the export reported no failure");
    } catch (const std::runtime_error &error) {
        QCOMPARE(QString::fromUtf8(error.what()),
            QStringLiteral("Le fichier « %1 » n'a pas pu être enregistré : %2")
                .arg(path(target), cause));
    }
    QCOMPARE(Entries(m_dir->path()), before);
    // The disk's own folder is checked too: neither a partial file nor "sous-dossier" may remain
    // beside the old list.
    if (disk)
        QCOMPARE(Entries(path("disque")), QStringList {"liste.html"});
    QCOMPARE(ReadAll(disk ? path("disque/liste.html") : oldFile), old);
}

QTEST_MAIN(TestHtml)
#include "tst_html.moc"
