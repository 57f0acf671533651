// The file list as data: the CSV a spreadsheet reads, the JSON and the Markdown table, byte for
// byte, then read back by the real readers (Python's json module against the list's schema,
// cmark-gfm's tables), and the files Exporter's types write.

#include "exporttesting.h"
#include "listingtexts.h"
#include "listviewtocsv.h"
#include "listviewtojson.h"
#include "listviewtomarkdown.h"
#include "savecontent.h"
#include "texportformat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

// A row as the scan makes it: the name, the size in bytes (and its text), the type, the date
// text and the modification time it shows.
struct File
{
    QString name;
    // In bytes. AddFiles() derives the shown text from it with SizeText(), where 0 and 1234 both
    // give "1 Ko", and also stores the number itself in the item.
    quint64 size = 0;
    QString type;
    // The text as the list shows it, empty when the list shows no date. It is given apart from the
    // time below, so a test can make the two differ and tell which one a format writes.
    QString date;
    // Seconds since 1970, negative before it.
    qint64 modified = 0;
};
using Files = QList<File>;

// 15/03/2011 14:22:08 in Paris, in winter time; the first file of most rows.
constexpr qint64 March2011 = 1300195328;
// The list's text for March2011: 1300195328 is 13:22:08 UTC, and Paris is one hour ahead in March.
// Change one and the other must follow.
const QString MarchDate = QStringLiteral("15/03/2011 14:22:08");

// A file whose name, and sometimes type, is all that matters to the test. Its 1234 bytes appear as
// 1234 in the CSV and the JSON, and as "1 Ko" in the Markdown.
File Plain(const QString &name, const QString &type = QStringLiteral("Fichier"))
{
    return {name, 1234, type, MarchDate, March2011};
}

// The sub-items go in the order of the columns after the name: size text, type, date. Size and
// Modified are set apart from them, because the texts have lost the exact bytes and may differ
// from the exact second. The list puts the rows in its own order, so a row's index need not be its
// place in files.
void AddFiles(TListViewModel &list, const Files &files)
{
    for (const File &file : files) {
        TListItem item {file.name, {SizeText(file.size), file.type, file.date}};
        item.Size = file.size;
        item.Modified = file.modified;
        list.addItem(item);
    }
}

// Runs a producer in memory: each chunk is copied at once, since a view does not own its bytes,
// and the answer true asks for the next one. The count of rows that comes with a chunk is ignored
// here.
QByteArray Made(const TContentProducer &content)
{
    QByteArray made;
    content([&made](QByteArrayView chunk, int) {
        made += chunk;
        return true;
    });
    return made;
}

// The first three bytes are the UTF-8 byte-order mark. Rows end with CR LF here, and with LF alone
// in the Markdown below.
const QByteArray CsvHead = "\xef\xbb\xbfNom;Taille (octets);Type;Date de modification\r\n";
// The colon in "---:" aligns a column to the right: the size and the date.
const QByteArray MarkdownHead = "| Nom | Taille | Type | Date de modification |\n"
                                "| --- | ---: | --- | ---: |\n";

// Every ASCII punctuation character, which a Markdown cell escapes one by one.
const QString Punctuation = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");

// Gives the JSON that a reader prints. A program that does not start, takes more than a minute or
// exits with an error leaves its error text in the log and gives a null document, which the
// callers catch by checking for an object or for the number of tables.
QJsonDocument RunReader(const QString &program, const QStringList &arguments)
{
    QProcess reader;
    reader.start(program, arguments);
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        qWarning("%s: %s", qPrintable(program), reader.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput());
}

} // namespace

// Test data columns hold their values by meta-type, so the types used in addColumn() and QFETCH
// are declared. The macro specializes a Qt template and has to stand outside any namespace.
Q_DECLARE_METATYPE(File)
Q_DECLARE_METATYPE(Files)
Q_DECLARE_METATYPE(TExportFormat)

class TestDataFormats : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void csv_data();
    void csv();
    void json_data();
    void json();
    void markdown_data();
    void markdown();
    void rowsKeepTheListsOrder_data();
    void rowsKeepTheListsOrder();
    void contentInBlocksIsTheWholeContent_data();
    void contentInBlocksIsTheWholeContent();
    void jsonReadBackAgainstTheSchema();
    void markdownReadBackByCmarkGfm();
    void exportPath_data();
    void exportPath();
    void savedAsTheFormat_data();
    void savedAsTheFormat();

private:
    // Valid between init() and cleanup(), while m_dir exists.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<FileList> m_files;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDataFormats::initTestCase()
{
    // The expected order of names is the French one, so the locale is set here, whatever the
    // environment says, before init() makes the first list.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Paris: winter and summer offsets, and the mean solar time it kept before 1911.
    QVERIFY(QFileInfo::exists(QStringLiteral("/usr/share/zoneinfo/Europe/Paris")));
    // The C library takes an unknown zone for UTC without any error, which would shift the
    // expected times; hence the check for the zone file above. tzset() then makes the library read
    // the new value.
    qputenv("TZ", "Europe/Paris");
    tzset();
}

// Runs before each data row, not just each test function, so every row starts with an empty list
// and an empty folder.
void TestDataFormats::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_files = std::make_unique<FileList>();
}

// Runs after a failed row too, so nothing is left for the next one.
void TestDataFormats::cleanup()
{
    m_files.reset();
    m_dir.reset();
}

void TestDataFormats::csv_data()
{
    QTest::addColumn<File>("file");
    QTest::addColumn<QByteArray>("row"); // after the caption row; none for an invalid file

    QTest::newRow("plain name: the size in bytes, type and date as shown") << Plain("notes.txt",
        "Document texte") << QByteArray("notes.txt;1234;Document texte;15/03/2011 14:22:08\r\n");
    // Above 4294967295, the largest unsigned 32-bit number: a size cut to 32 bits would read
    // 705032704.
    QTest::newRow("a size beyond 32 bits")
        << File {"disque.img", 5000000000, "Image disque", MarchDate, March2011}
        << QByteArray("disque.img;5000000000;Image disque;15/03/2011 14:22:08\r\n");
    QTest::newRow("the separator is quoted")
        << Plain("a;b.txt") << QByteArray("\"a;b.txt\";1234;Fichier;15/03/2011 14:22:08\r\n");
    QTest::newRow("a quote is doubled, the field quoted")
        << Plain("dit \"oui\".txt")
        << QByteArray("\"dit \"\"oui\"\".txt\";1234;Fichier;15/03/2011 14:22:08\r\n");
    // The line ends inside the quotes keep their own bytes, LF or CR LF; the CR LF after the date
    // is the one that ends the row.
    QTest::newRow("line ends inside are quoted")
        << Plain("deux\nlignes\r\nici")
        << QByteArray("\"deux\nlignes\r\nici\";1234;Fichier;15/03/2011 14:22:08\r\n");
    // OWASP's rule: a spreadsheet would compute these; quoted and "'" first, it shows them.
    QTest::newRow("= starts a formula")
        << Plain("=cmd|' /C calc'!A0")
        << QByteArray("\"'=cmd|' /C calc'!A0\";1234;Fichier;15/03/2011 14:22:08\r\n");
    QTest::newRow("+ starts a formula")
        << Plain("+33 6 12") << QByteArray("\"'+33 6 12\";1234;Fichier;15/03/2011 14:22:08\r\n");
    QTest::newRow("- starts a formula")
        << Plain("-2+3") << QByteArray("\"'-2+3\";1234;Fichier;15/03/2011 14:22:08\r\n");
    QTest::newRow("@ starts a formula") << Plain(
        "@SOMME(A1)") << QByteArray("\"'@SOMME(A1)\";1234;Fichier;15/03/2011 14:22:08\r\n");
    QTest::newRow("a tab first") << Plain(
        "\tonglet") << QByteArray("\"'\tonglet\";1234;Fichier;15/03/2011 14:22:08\r\n");
    QTest::newRow("a carriage return first")
        << Plain("\rretour") << QByteArray("\"'\rretour\";1234;Fichier;15/03/2011 14:22:08\r\n");
    // Both rules on one field: the name =\"a\";b gets its apostrophe, then each inner quote is
    // doubled and the whole is quoted, which gives "'=""a"";b".
    QTest::newRow("a formula with a quote and a separator") << Plain(
        "=\"a\";b") << QByteArray("\"'=\"\"a\"\";b\";1234;Fichier;15/03/2011 14:22:08\r\n");
    // The first character alone decides on the apostrophe, and these signs do not call for quotes
    // either.
    QTest::newRow("the signs elsewhere are plain")
        << Plain("a-b+c=d@e") << QByteArray("a-b+c=d@e;1234;Fichier;15/03/2011 14:22:08\r\n");
    // The type begins with "=" and is treated as a name would be, while the name holds its "="
    // further on and stays bare.
    QTest::newRow("a type is a text field too") << Plain(
        "x.=a", "=Fichier") << QByteArray("x.=a;1234;\"'=Fichier\";15/03/2011 14:22:08\r\n");
    QTest::newRow("accents and scripts beyond Latin-1 in UTF-8")
        << Plain(QString::fromUtf8("élan 日本語 Ελληνικά.txt"))
        << QByteArray("\xc3\xa9lan \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e "
                      "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac.txt;"
                      "1234;Fichier;15/03/2011 14:22:08\r\n");
    // The separator before the empty date stays, so the row still has four fields.
    QTest::newRow("no date shown")
        << File {"vieux", 0, "Fichier", "", 0} << QByteArray("vieux;0;Fichier;\r\n");
    // 1300143600 is midnight in Paris, 23:00 UTC the day before. The CSV repeats the list's text
    // and adds no 00:00:00.
    QTest::newRow("the date alone at midnight") << File {"minuit", 7, "Fichier", "15/03/2011",
        1300143600} << QByteArray("minuit;7;Fichier;15/03/2011\r\n");
}

// Compares the whole output, byte-order mark and caption row included, so nothing may follow the
// single row.
void TestDataFormats::csv()
{
    QFETCH(File, file);
    QFETCH(QByteArray, row);
    AddFiles(m_files->list, {file});
    QCOMPARE(Made(CSVProducer(m_files->list)), CsvHead + row);
}

void TestDataFormats::json_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("json");

    // Ends right after the bracket: each row brings its own line break and indent, and the line
    // break before the closing bracket comes only when there are rows. An empty list therefore
    // reads "[]".
    const QByteArray head = "{\n  \"dossier\": \"/home/jean/Documents\",\n  \"fichiers\": [";
    const QString documents = QStringLiteral("/home/jean/Documents");
    QTest::newRow("an empty list") << Files {} << documents << QByteArray(head + "]\n}\n");
    QTest::newRow("winter time")
        << Files {Plain("notes.txt", "Document texte")} << documents
        << QByteArray(head
               + "\n    {\"nom\": \"notes.txt\", \"taille\": 1234, \"type\": \"Document texte\", "
                 "\"modification\": \"2011-03-15T14:22:08+01:00\"}\n  ]\n}\n");
    // The text says second 20 and the time is second 21: 1310000001 is 00:53:21 UTC, two hours
    // less than in Paris. The expected 02:53:21 can only come from the time, not from the text.
    QTest::newRow("summer time, the odd second kept")
        << Files {{"été.jpg", 2048, "Image JPEG", "07/07/2011 02:53:20", 1310000001}} << documents
        << QByteArray(head
               + "\n    {\"nom\": \"\xc3\xa9t\xc3\xa9.jpg\", \"taille\": 2048, \"type\": \"Image "
                 "JPEG\", \"modification\": \"2011-07-07T02:53:21+02:00\"}\n  ]\n}\n");
    // -2000000000 is 20:26:40 UTC, and 9 minutes 21 seconds more make 20:36:01. The offset is no
    // whole number of minutes, so it is written with its seconds, without which the moment could
    // not be found again.
    QTest::newRow("the mean solar time of Paris before 1911, its offset in seconds")
        << Files {{"ancien", 1, "Fichier", "16/08/1906 20:36:00", -2000000000}} << documents
        << QByteArray(head
               + "\n    {\"nom\": \"ancien\", \"taille\": 1, \"type\": \"Fichier\", "
                 "\"modification\": \"1906-08-16T20:36:01+00:09:21\"}\n  ]\n}\n");
    // The time is not zero here: 253402300800 is the first second of the year 10000 in UTC. A null
    // must therefore not depend on a time of 0.
    QTest::newRow("no date shown is null")
        << Files {{"lointain", 0, "Fichier", "", 253402300800}} << documents
        << QByteArray(head
               + "\n    {\"nom\": \"lointain\", \"taille\": 0, \"type\": \"Fichier\", "
                 "\"modification\": null}\n  ]\n}\n");
    QTest::newRow("quotes, backslashes and control characters escaped")
        << Files {Plain("a\"b\\c\td\ne\x01")} << documents
        << QByteArray(head
               + "\n    {\"nom\": \"a\\\"b\\\\c\\u0009d\\u000ae\\u0001\", \"taille\": 1234, "
                 "\"type\": \"Fichier\", \"modification\": \"2011-03-15T14:22:08+01:00\"}\n  "
                 "]\n}\n");
    // The comma follows the first row's brace directly and the last row has none;
    // contentInBlocksIsTheWholeContent() relies on the brace ending a row.
    QTest::newRow("two rows, a comma between")
        << Files {Plain("a"), Plain("b")} << documents
        << QByteArray(head
               + "\n    {\"nom\": \"a\", \"taille\": 1234, \"type\": \"Fichier\", "
                 "\"modification\": \"2011-03-15T14:22:08+01:00\"},"
                 "\n    {\"nom\": \"b\", \"taille\": 1234, \"type\": \"Fichier\", "
                 "\"modification\": \"2011-03-15T14:22:08+01:00\"}\n  ]\n}\n");
    QTest::newRow("the folder shown as names are, escaped")
        << Files {} << QString::fromUtf8("/srv/\"partage\"\x1b[2J/été")
        << QByteArray("{\n  \"dossier\": \"/srv/\\\"partage\\\"?[2J/\xc3\xa9t\xc3\xa9\",\n"
                      "  \"fichiers\": []\n}\n");
}

void TestDataFormats::json()
{
    QFETCH(Files, files);
    QFETCH(QString, folder);
    QFETCH(QByteArray, json);
    AddFiles(m_files->list, files);
    QCOMPARE(Made(JSONProducer(m_files->list, folder)), json);
}

void TestDataFormats::markdown_data()
{
    QTest::addColumn<File>("file");
    QTest::addColumn<QByteArray>("row");

    // The size is the list's text, not the bytes. The date goes through the same escaping as the
    // names, hence the backslashes before "/" and ":".
    QTest::newRow("plain name")
        << Plain("notes", "Document texte")
        << QByteArray("| notes | 1 Ko | Document texte | 15\\/03\\/2011 14\\:22\\:08 |\n");
    // All 32 of them get a backslash, whether or not Markdown would give them a meaning at that
    // place. The "|" needs it most: bare, it would end the cell.
    QTest::newRow("every ASCII punctuation character")
        << Plain(Punctuation)
        << QByteArray(
               "| \\!\\\"\\#\\$\\%\\&\\'\\(\\)\\*\\+\\,\\-\\.\\/\\:\\;\\<\\=\\>\\?\\@\\[\\\\\\]"
               "\\^\\_\\`\\{\\|\\}\\~ | 1 Ko | Fichier | 15\\/03\\/2011 14\\:22\\:08 |\n");
    // A Markdown reader trims the blanks around a cell, so the two in front and the one behind are
    // written as character references. The two in the middle are not at risk and stay.
    QTest::newRow("blanks at the ends kept, inside as they are")
        << Plain("  deux  blancs ")
        << QByteArray("| &#32;&#32;deux  blancs&#32; | 1 Ko | Fichier | 15\\/03\\/2011 "
                      "14\\:22\\:08 |\n");
    // A bare line feed or carriage return would end the table's row; written by their decimal
    // codes (9, 10, 13, 127), the characters survive and the row stays on one line.
    QTest::newRow("control characters keep the row on its line")
        << Plain("a\tb\nc\rd\x7f")
        << QByteArray("| a&#9;b&#10;c&#13;d&#127; | 1 Ko | Fichier | 15\\/03\\/2011 "
                      "14\\:22\\:08 |\n");
    QTest::newRow("beyond ASCII as it is")
        << Plain(QString::fromUtf8("日本語 «»"))
        << QByteArray("| \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xc2\xab\xc2\xbb | 1 Ko | Fichier | "
                      "15\\/03\\/2011 14\\:22\\:08 |\n");
    // Nothing stands between the two blanks of the date's cell, but its bars are there, so the row
    // keeps four cells. The size of 0 shows as "1 Ko".
    QTest::newRow("an empty cell")
        << File {"vieux", 0, "Fichier", "", 0} << QByteArray("| vieux | 1 Ko | Fichier |  |\n");
}

void TestDataFormats::markdown()
{
    QFETCH(File, file);
    QFETCH(QByteArray, row);
    AddFiles(m_files->list, {file});
    QCOMPARE(Made(MarkdownProducer(m_files->list)), MarkdownHead + row);
}

void TestDataFormats::rowsKeepTheListsOrder_data()
{
    QTest::addColumn<TExportFormat>("format");
    QTest::addColumn<QByteArrayList>("names"); // as each format writes them, in order
    QTest::newRow("CSV") << TExportFormat::Csv
                         << QByteArrayList {"alpha", "\xc3\xa9t\xc3\xa9", "Zèbre"};
    // The quotes here, and the bars for Markdown below, make the search match a whole name rather
    // than part of another text.
    QTest::newRow("JSON") << TExportFormat::Json
                          << QByteArrayList {"\"alpha\"", "\"\xc3\xa9t\xc3\xa9\"", "\"Zèbre\""};
    QTest::newRow("Markdown") << TExportFormat::Markdown
                              << QByteArrayList {"| alpha |", "| \xc3\xa9t\xc3\xa9 |", "| Zèbre |"};
}

// The list's French order ("été" between "alpha" and "Zèbre"), not the order the rows came in.
void TestDataFormats::rowsKeepTheListsOrder()
{
    QFETCH(TExportFormat, format);
    QFETCH(QByteArrayList, names);
    // Added neither in the French order nor in that of the character codes, which would put
    // "Zèbre" first and "été" last.
    AddFiles(m_files->list,
        {Plain(QString::fromUtf8("Zèbre")), Plain(QStringLiteral("alpha")),
            Plain(QString::fromUtf8("été"))});
    const QByteArray made = Made(ExportProducer(format, m_files->list, ListName, QString()));
    qsizetype at = 0;
    for (const QByteArray &name : names) {
        // Each search starts where the previous name was found, so a name that comes too early is
        // not found and gives -1. The check returns at once, so a -1 never serves as the next
        // start.
        at = made.indexOf(name, at);
        QVERIFY2(at >= 0, name.constData());
    }
}

void TestDataFormats::contentInBlocksIsTheWholeContent_data()
{
    QTest::addColumn<TExportFormat>("format");
    QTest::newRow("CSV") << TExportFormat::Csv;
    QTest::newRow("JSON") << TExportFormat::Json;
    QTest::newRow("Markdown") << TExportFormat::Markdown;
}

// Many rows, in Latin-1 and in UTF-16: handed in blocks that each end with a row, with the rows
// written so far, which together hold every row once, in the list's order.
void TestDataFormats::contentInBlocksIsTheWholeContent()
{
    QFETCH(TExportFormat, format);
    const int rows = 40000;
    Files files;
    // Even numbers make "fichier-000000.txt", odd ones "日本-000001.txt". The number makes each name
    // unique, so a row lost or written twice shows in the comparison at the end.
    for (int i = 0; i < rows; ++i)
        files.append(Plain(QStringLiteral("%1-%2.txt")
                               .arg(i % 2 ? QString::fromUtf8("日本") : QStringLiteral("fichier"))
                               .arg(i, 6, 10, QLatin1Char('0'))));
    AddFiles(m_files->list, files);
    // For JSON it is the brace alone: the comma belongs to the start of the next row, so that the
    // last row has none.
    const QByteArray rowEnd = format == TExportFormat::Csv ? "\r\n"
        : format == TExportFormat::Json                    ? "}"
                                                           : "|\n";
    QByteArray whole;
    QList<int> counts;
    QVERIFY(ExportProducer(format, m_files->list, ListName, QStringLiteral("/d"))(
        [&](QByteArrayView chunk, int written) {
            whole += chunk;
            // Once all the rows are written, a block may end otherwise, as the JSON does with its
            // closing brackets. A block that stops inside a row is answered with false and its
            // count is not recorded.
            if (written < rows && !chunk.endsWith(rowEnd))
                return false;
            counts.append(written);
            return true;
        }));
    QVERIFY2(counts.size() > 2, "the content comes in several blocks");
    // Equal neighbours are allowed: a block that adds only the closing text repeats the count of
    // the one before.
    QVERIFY(std::is_sorted(counts.cbegin(), counts.cend()));
    QCOMPARE(counts.last(), rows);

    QStringList names;
    // The names are taken out again by simple means, enough for these names, which hold no
    // separator, bar or backslash of their own.
    if (format == TExportFormat::Json) {
        for (const QJsonValue file :
            QJsonDocument::fromJson(whole).object().value("fichiers").toArray())
            names.append(file.toObject().value("nom").toString());
    } else {
        const QList<QByteArray> lines = whole.split('\n');
        // The CSV has one line before its rows, the Markdown two: the captions and the dashes.
        const int head = format == TExportFormat::Csv ? 1 : 2;
        // The content ends with a line feed, so the last piece of the split is empty and is left
        // out.
        for (qsizetype line = head; line < lines.size() - 1; ++line) {
            // A Markdown row starts with a bar, so piece 0 is empty and the name is piece 1; in
            // the CSV it is piece 0. Removing the backslashes and the blanks turns "
            // fichier\-000000\.txt " back into "fichier-000000.txt".
            const QByteArray name = lines.at(line)
                                        .split(format == TExportFormat::Csv ? ';' : '|')
                                        .at(format == TExportFormat::Csv ? 0 : 1);
            names.append(QString::fromUtf8(name).remove(QLatin1Char('\\')).trimmed());
        }
    }
    QCOMPARE(names, Captions(m_files->list));
}

void TestDataFormats::jsonReadBackAgainstTheSchema()
{
    // Quote, backslash, control characters, accents and a character beyond the first plane, which
    // takes two UTF-16 units, all in one name.
    const QString odd = QString::fromUtf8("a\"b\\c\td\ne\x01 été 日本語 \xf0\x9f\x93\x84");
    AddFiles(m_files->list,
        {Plain(odd), {"lointain", 0, "Fichier", "", 253402300800},
            {"ancien", 5000000000, "Fichier", "24/04/1938 23:13:20", -1000000000}});
    const QString folder = QString::fromUtf8("/srv/\"partage\"/été");
    SaveContent(path("liste.json"), JSONProducer(m_files->list, folder));

    const QJsonDocument read = RunReader(
        QStringLiteral("python3"), {QStringLiteral(JSON_FILES_SCRIPT), path("liste.json")});
    // A reader that failed gives a null document and stops the test here.
    QVERIFY(read.isObject());
    QCOMPARE(read.object().value("dossier").toString(), folder);
    // In the list's order; the moments back in seconds since 1970, the sizes whole.
    QCOMPARE(read.object().value("fichiers").toArray(),
        (QJsonArray {QJsonArray {odd, 1234, "Fichier", March2011},
            QJsonArray {"ancien", 5000000000.0, "Fichier", -1000000000.0},
            QJsonArray {"lointain", 0, "Fichier", QJsonValue::Null}}));
}

void TestDataFormats::markdownReadBackByCmarkGfm()
{
    const QString spaced = QStringLiteral("  deux blancs ");
    const QString controls = QStringLiteral("a\tb");
    // The names carry live Markdown: emphasis, code, a link, a tag. The third already looks
    // escaped: its "\|", "&amp;" and "&#32;" are part of the name and must come back as they are,
    // not decoded.
    AddFiles(m_files->list,
        {Plain(Punctuation), Plain(QStringLiteral("*gras* _penché_ `code` [lien](http://x) <b>")),
            Plain(QStringLiteral("| tube | \\| &amp; &#32;")), Plain(spaced), Plain(controls),
            Plain(QString::fromUtf8("été 日本語"))});
    SaveContent(path("liste.md"), MarkdownProducer(m_files->list));

    QProcess cmark;
    // Set before the start, as it applies to the process when it is launched; the page goes
    // straight to the disk, where both the table reader and the search for tags below find it.
    cmark.setStandardOutputFile(path("liste.html"));
    cmark.start(QStringLiteral("cmark-gfm"),
        {QStringLiteral("--extension"), QStringLiteral("table"), path("liste.md")});
    QVERIFY2(cmark.waitForFinished(30000) && cmark.exitCode() == 0,
        cmark.readAllStandardError().constData());
    const QJsonDocument read = RunReader(
        QStringLiteral("python3"), {QStringLiteral(HTML_TABLE_SCRIPT), path("liste.html")});
    const QJsonArray tables = read.object().value("tables").toArray();
    // Also fails when the reader gave nothing, as the array is then empty.
    QCOMPARE(tables.size(), 1);
    // Every cell gives back the list's text, nothing formatted: the page holds no tag but the
    // table's.
    QJsonArray expected {QJsonArray {"Nom", "Taille", "Type", "Date de modification"}};
    // Read from the list rather than from the names above, so the expected rows follow the order
    // the list gave them.
    for (int row = 0; row < m_files->list.count(); ++row) {
        const TListItem item = m_files->list.item(row);
        expected.append(QJsonArray {
            item.Caption, item.SubItems.at(0), item.SubItems.at(1), item.SubItems.at(2)});
    }
    QCOMPARE(tables.first().toArray(), expected);
    const QByteArray page = ReadAll(path("liste.html"));
    for (const char *tag : {"<em>", "<strong>", "<code>", "<a ", "<b>", "<br"})
        QVERIFY2(!page.contains(tag), tag);
}

void TestDataFormats::exportPath_data()
{
    QTest::addColumn<TExportFormat>("format");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    // The page is the one format that leaves even a foreign extension alone.
    QTest::newRow("page: kept as chosen") << TExportFormat::Html << "/d/liste.txt"
                                          << "/d/liste.txt";
    QTest::newRow("CSV: its extension") << TExportFormat::Csv << "/d/liste"
                                        << "/d/liste.csv";
    QTest::newRow("CSV: another extension replaced") << TExportFormat::Csv << "/d/liste.html"
                                                     << "/d/liste.csv";
    // The extension is compared without regard to case, and a match leaves the path exactly as
    // typed.
    QTest::newRow("CSV: kept in capitals") << TExportFormat::Csv << "/d/liste.CSV"
                                           << "/d/liste.CSV";
    QTest::newRow("JSON: its extension") << TExportFormat::Json << "/d/liste.htm"
                                         << "/d/liste.json";
    QTest::newRow("JSON: mixed case kept") << TExportFormat::Json << "/d/liste.Json"
                                           << "/d/liste.Json";
    // The dot in "photos.2011" belongs to a folder, so the name "liste" counts as having no
    // extension and gets one added.
    QTest::newRow("Markdown: its extension") << TExportFormat::Markdown << "/d/photos.2011/liste"
                                             << "/d/photos.2011/liste.md";
    // Only ".txt" is taken off and ".md" put in its place; the ".md" already inside the name is
    // not looked at.
    QTest::newRow("Markdown: the last extension replaced")
        << TExportFormat::Markdown << "/d/liste.md.txt"
        << "/d/liste.md.md";
}

void TestDataFormats::exportPath()
{
    QFETCH(TExportFormat, format);
    QFETCH(QString, chosen);
    QTEST(ExportPath(format, chosen), "written");
}

void TestDataFormats::savedAsTheFormat_data()
{
    // Borrows the same three formats: the call fills this test's own table with the same column
    // and rows.
    contentInBlocksIsTheWholeContent_data();
}

// Saved as every save is: the missing folders made, an old file replaced only once the new
// content is whole.
void TestDataFormats::savedAsTheFormat()
{
    QFETCH(TExportFormat, format);
    AddFiles(m_files->list, {Plain(QStringLiteral("a;b")), Plain(QStringLiteral("c"))});
    // Neither folder exists yet, and the name has no extension: SaveContent() writes to the path
    // as given, since adding one is the work of ExportPath().
    const QString target = path("un/deux/liste");
    SaveContent(target, ExportProducer(format, m_files->list, ListName, QStringLiteral("/d")));
    QCOMPARE(ReadAll(target),
        Made(ExportProducer(format, m_files->list, ListName, QStringLiteral("/d"))));
    QVERIFY(WriteAll(target, "l'ancienne liste"));
    // Hands over one block and then reports false, as a producer does when its content is not
    // whole. The save must then end without an exception and leave the old text in place, with no
    // trace of the block.
    const TContentProducer stopped
        = [](const TContentSink &sink) { return sink("un début", 1) && false; };
    SaveContent(target, stopped);
    QCOMPARE(ReadAll(target), QByteArray("l'ancienne liste"));
}

// No application object is made: the tests wait for their processes with waitForFinished(), which
// needs no event loop.
QTEST_APPLESS_MAIN(TestDataFormats)
#include "tst_dataformats.moc"
