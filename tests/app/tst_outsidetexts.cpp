/*
 * Crafted names and modification times are put on real files and followed through the program. A
 * name goes from the disk through ScanFolder into the form's list view, and from there into the
 * text file, the clipboard and the HTML page; the folder tree is checked with a subfolder of its
 * own. A time is checked in the scanned row, then through TDateTexts and DateText directly. The
 * expected strings depend on the zone and locale fixed once in initTestCase, while init and
 * cleanup give each data row a fresh folder and form.
 */
#include "folderscan.h"
#include "listingtexts.h"
#include "listviewtohtml.h"
#include "startup.h"
#include "tdatetexts.h"
#include "tlistview.h"
#include "tmxlistviewexport.h"
#include "tprincipalform.h"
#include "tshelltreeview.h"

#include <QClipboard>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Names and times come from outside: whatever bytes a name holds and whatever time a file
// claims, every output shows one row per file, in its own order, with a date that is right
// or none.

namespace {

// Central European time with its summer rule, written out so that no zone file is needed;
// a rule of that form holds for every year, the year 1 and 10000 included.
const char *const TimeZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// Years before 1 are negative and there is no year 0, as QDate counts them: a year 0 would make an
// invalid date, not an error here.
qint64 Utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC)
        .toSecsSinceEpoch();
}

// Takes the path as raw bytes, so that a name reaches the disk exactly as the data row spells it.
// An existing file is emptied; false means that the file or its times could not be set.
bool MakeFile(const QByteArray &path, qint64 seconds)
{
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    close(fd);
    // The first entry is the access time, the second the modification time that the tests read
    // back. They are set last, since creating or emptying the file would stamp it with the current
    // time.
    const timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
    return utimensat(AT_FDCWD, path.constData(), times, 0) == 0;
}

QString Utf8(const char *bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace

class TestOutsideTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs each function with its _data twin: the twin fills the table, and the function
    // runs once per row, between init and cleanup.
    void namesThatReorderOrBreakALine_data();
    void namesThatReorderOrBreakALine();
    void datesTheFormatsCannotWrite_data();
    void datesTheFormatsCannotWrite();

private:
    QByteArray textOutput();

    // Declared before the form, hence destroyed after it, in the same order as in cleanup.
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<TPrincipalForm> m_form;
};

void TestOutsideTexts::initTestCase()
{
    qputenv("TZ", TimeZone);
    // The C library takes the new TZ into account here, before any date is converted.
    tzset();
    PrepareApplication(*qApp);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestOutsideTexts::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    m_form = std::make_unique<TPrincipalForm>();
}

void TestOutsideTexts::cleanup()
{
    // The form goes first, since its views may still show the folder that is then deleted with its
    // contents.
    m_form.reset();
    m_work.reset();
}

QByteArray TestOutsideTexts::textOutput()
{
    TmxListViewExport &engine = *m_form->mxListViewExport1;
    engine.FileName = m_work->filePath(QStringLiteral("liste.txt"));
    engine.ExportType = xtTXT;
    engine.Execute();
    // The path is asked of the engine after the export, as the file written need not bear the
    // exact name given. The placeholder returned when it can't be read holds no row, so the
    // caller's comparisons fail and print it.
    QFile file(engine.TargetPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(not written)");
}

void TestOutsideTexts::namesThatReorderOrBreakALine_data()
{
    QTest::addColumn<QByteArray>("name");
    // One question mark is expected per character replaced, not per byte: the three bytes e2 80 ae
    // are the single U+202E.
    QTest::addColumn<QString>("shown");
    QTest::newRow("right-to-left override")
        << QByteArray("photo\xe2\x80\xaegpj.exe") << "photo?gpj.exe";
    // The literal is cut before the "b" because a hexadecimal escape takes every hex digit that
    // follows: \x9cb would be read as one number.
    QTest::newRow("Arabic letter mark") << QByteArray("a\xd8\x9c"
                                                      "b")
                                        << "a?b";
    QTest::newRow("left-to-right mark") << QByteArray("a\xe2\x80\x8e"
                                                      "b")
                                        << "a?b";
    QTest::newRow("right-to-left mark") << QByteArray("a\xe2\x80\x8f"
                                                      "b")
                                        << "a?b";
    QTest::newRow("line separator") << QByteArray("ligne\xe2\x80\xa8suite") << "ligne?suite";
    QTest::newRow("paragraph separator") << QByteArray("a\xe2\x80\xa9"
                                                       "b")
                                         << "a?b";
    QTest::newRow("embeddings, pop and overrides") << QByteArray("\xe2\x80\xaa"
                                                                 "a\xe2\x80\xab"
                                                                 "b\xe2\x80\xac"
                                                                 "c\xe2\x80\xad"
                                                                 "d")
                                                   << "?a?b?c?d";
    QTest::newRow("isolates and their end") << QByteArray("\xe2\x81\xa6"
                                                          "a\xe2\x81\xa7"
                                                          "b\xe2\x81\xa8"
                                                          "c\xe2\x81\xa9"
                                                          "d")
                                            << "?a?b?c?d";
    QTest::newRow("control characters among them")
        << QByteArray("\ttab\xe2\x80\xaeRLO\n") << "?tab?RLO?";
    // The characters beside those ranges reorder and break nothing: they stay.
    QTest::newRow("Arabic semicolon") << QByteArray("a\xd8\x9b"
                                                    "b")
                                      << Utf8("a\u061bb");
    // U+200D comes just before U+200E, the first mark replaced in that range, so a range begun one
    // too early fails here. The rows around it test the other edges in the same way.
    QTest::newRow("zero-width joiner") << QByteArray("a\xe2\x80\x8d"
                                                     "b")
                                       << Utf8("a\u200db");
    QTest::newRow("hyphenation point") << QByteArray("a\xe2\x80\xa7"
                                                     "b")
                                       << Utf8("a\u2027b");
    QTest::newRow("narrow no-break space") << QByteArray("a\xe2\x80\xaf"
                                                         "b")
                                           << Utf8("a\u202fb");
    QTest::newRow("invisible plus, before the isolates") << QByteArray("a\xe2\x81\xa4"
                                                                       "b")
                                                         << Utf8("a\u2064b");
    QTest::newRow("inhibit symmetric swapping, after them") << QByteArray("a\xe2\x81\xaa"
                                                                          "b")
                                                            << Utf8("a\u206ab");
    QTest::newRow("Hebrew and Arabic letters")
        << QByteArray("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85.txt")
        << Utf8("\u05e9\u05dc\u05d5\u05dd \u0633\u0644\u0627\u0645.txt");
}

void TestOutsideTexts::namesThatReorderOrBreakALine()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    const QByteArray folder = QFile::encodeName(m_work->filePath(QStringLiteral("dossier")));
    QVERIFY(mkdir(folder.constData(), 0755) == 0);
    QVERIFY(MakeFile(folder + '/' + name, Utc(2020, 1, 2, 2, 4, 6)));
    QVERIFY(mkdir(folder + "/sous-" + name, 0755) == 0);

    // The list, through the real scan.
    TListView *list = m_form->ListView1;
    QVERIFY(ScanFolder(folder, list));
    // One row only: the subfolder made beside the file is not listed.
    QCOMPARE(list->Items()->count(), 1);
    const TListItem &row = list->Items()->item(0);
    QCOMPARE(row.Caption, shown);
    const QString date = QStringLiteral("02/01/2020 03:04:06");
    // The file was stamped 02:04:06 UTC in January, one hour behind the zone's winter time.
    QCOMPARE(row.SubItems.value(2), date);

    // The text and the clipboard: one line per file, which a lone row fills without blanks.
    const QByteArray line = (shown + ' ' + row.SubItems.join(QLatin1Char(' '))).toUtf8();
    const QByteArray text = textOutput();
    QCOMPARE(text.count("\r\n"), 4);
    // Equal counts show that each line feed belongs to a CR LF pair; one let through from a name
    // would raise this count alone.
    QCOMPARE(text.count('\n'), 4);
    QVERIFY2(text.contains("-\r\n" + line + "\r\n-"), text.constData());
    m_form->mxListViewExport1->ExportType = xtClipboard;
    m_form->mxListViewExport1->Execute();
    QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), text);

    // The page.
    const QByteArray page = ListViewHTMLPage(*list->Items(), list->objectName());
    // None of the expected names holds a character that HTML escapes, so the plain text can be
    // searched for.
    QVERIFY2(page.contains("<td>" + shown.toUtf8() + "</td>"), page.constData());

    // The folder tree names a folder by the same rule.
    TShellTreeView *tree = m_form->ShellTreeView1;
    QVERIFY(tree->selectPath(QFile::decodeName(folder)));
    tree->expand(tree->currentIndex());
    // The folder has a single subfolder, which is therefore row 0.
    const QModelIndex node = tree->model()->index(0, 0, tree->currentIndex());
    QCOMPARE(node.data().toString(), QStringLiteral("sous-") + shown);
}

void TestOutsideTexts::datesTheFormatsCannotWrite_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // July adds two hours to UTC, 12:22 becoming 14:22; the winter rows add one.
    QTest::newRow("an afternoon in summer time")
        << Utc(2011, 7, 15, 12, 22, 8) << "15/07/2011 14:22:08";
    QTest::newRow("noon of the first day of the year 1")
        << Utc(1, 1, 1, 11, 0, 0) << "01/01/0001 12:00:00";
    // 23:00 UTC plus one hour is exactly midnight, for which the date is expected without a time.
    QTest::newRow("midnight at the start of the year 1")
        << Utc(-1, 12, 31, 23, 0, 0) << "01/01/0001";
    // Qt numbers 1 BC as the year -1; the system, as astronomers, as the year 0.
    QTest::newRow("the last second before the year 1") << Utc(-1, 12, 31, 22, 59, 59) << "";
    QTest::newRow("in the year before the year 1") << Utc(-1, 6, 15, 10, 0, 0) << "";
    QTest::newRow("two years before the year 1") << Utc(-2, 6, 15, 10, 0, 0) << "";
    QTest::newRow("a thousand years before") << Utc(-1000, 6, 15, 10, 0, 0) << "";
    QTest::newRow("a year of four digits") << Utc(1000, 1, 15, 10, 0, 0) << "15/01/1000 11:00:00";
    // Local time is 23:59:59, but the odd second is expected as the even one below it, 58.
    QTest::newRow("the last step of 9999")
        << Utc(9999, 12, 31, 22, 59, 59) << "31/12/9999 23:59:58";
    // One second later than the row above, local time is midnight on 1 January 10000, and the
    // fifth digit of the year leaves no text.
    QTest::newRow("the first second of 10000") << Utc(9999, 12, 31, 23, 0, 0) << "";
    QTest::newRow("a year of six digits") << Utc(123456, 6, 15, 10, 0, 0) << "";
    // The system's calendar counts its years in an int: beyond, it knows no date at all.
    QTest::newRow("beyond the system's calendar") << (qint64(1) << 60) << "";
    // 2^60 seconds are some 36 billion years, while an int ends near 2.1 billion.
    QTest::newRow("before the system's calendar") << -(qint64(1) << 60) << "";
}

void TestOutsideTexts::datesTheFormatsCannotWrite()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);

    // Most file systems hold no time before 1901 or after 2446: a tmpfs holds them all.
    const QTemporaryDir fixture(QStringLiteral("/dev/shm/listorama-XXXXXX"));
    if (!fixture.isValid())
        QSKIP("no tmpfs at /dev/shm to hold times outside 1901 to 2446");
    const QByteArray folder = QFile::encodeName(fixture.path());
    QVERIFY(MakeFile(folder + "/a.txt", seconds));
    struct stat status;
    QVERIFY(stat(folder + "/a.txt", &status) == 0);
    // Makes sure that the file system kept the time unchanged, or the texts below would be
    // compared for another date.
    QCOMPARE(qint64(status.st_mtim.tv_sec), seconds);

    QVERIFY(ScanFolder(folder, m_form->ListView1));
    QCOMPARE(m_form->ListView1->Items()->count(), 1);
    QCOMPARE(m_form->ListView1->Items()->item(0).SubItems.value(2), text);
    // Met again in a listing, and from a date and time of Qt's own.
    TDateTexts texts;
    QCOMPARE(texts.dateText(seconds), text);
    // The second call on the same object must agree with the first, whatever it kept from it.
    QCOMPARE(texts.dateText(seconds), text);
    const QDateTime lastWrite = QDateTime::fromSecsSinceEpoch(seconds);
    // QDateTime counts milliseconds in 64 bits, too few for 2^60 seconds times 1000; where it has
    // no valid value, there is nothing to compare.
    if (lastWrite.isValid())
        QCOMPARE(DateText(lastWrite), text);
}

QTEST_MAIN(TestOutsideTexts)
#include "tst_outsidetexts.moc"
