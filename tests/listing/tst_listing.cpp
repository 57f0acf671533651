// The texts of a listing's rows and of the status bar, and a listing into rows that no window
// shows.

#include "folderscan.h"
#include "listingcolumns.h"
#include "listingtexts.h"
#include "tdatetexts.h"
#include "tentryqueue.h"
#include "tfiletypes.h"
#include "tlistviewmodel.h"

#include <QtTest>

#include <thread>
#include <vector>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Central European time with its summer rule, written out so that no zone file is needed.
const char *const TimeZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// Read in the zone that initTestCase sets, which runs before the data functions that call this.
QDateTime Local(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

} // namespace

// Three kinds of test share this class: texts compared with data rows, a real folder scanned into
// a TListViewModel that no window shows, and the groups of entries and the queue that carries them
// between threads.
class TestListing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void sizeText_data();
    void sizeText();
    void dateText_data();
    void dateText();
    void statusText_data();
    void statusText();
    void failureText_data();
    void failureText();
    void listedWithoutAWindow();
    void entriesFrom_data();
    void entriesFrom();
    void readersTogether_data();
    void readersTogether();
};

void TestListing::initTestCase()
{
    qputenv("TZ", TimeZone);
    tzset();
    // Set once for the whole run, as no test here changes it; the date texts expected below, such
    // as 15/03/2011, are French ones.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

// Sizes are counted in units of 1024 bytes, an exact half goes to the even neighbour, and the
// result is never under 1: 1536 is 1.5 and gives 2, 2560 is 2.5 and gives 2 as well, 0 gives 1.
void TestListing::sizeText_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty file") << quint64(0) << "1 Ko";
    QTest::newRow("one byte") << quint64(1) << "1 Ko";
    QTest::newRow("half a kilobyte rounds to even zero, then 1") << quint64(512) << "1 Ko";
    QTest::newRow("just over half") << quint64(513) << "1 Ko";
    QTest::newRow("just under one and a half") << quint64(1535) << "1 Ko";
    QTest::newRow("one and a half rounds up to even") << quint64(1536) << "2 Ko";
    QTest::newRow("two and a half rounds down to even") << quint64(2560) << "2 Ko";
    QTest::newRow("three and a half rounds up to even") << quint64(3584) << "4 Ko";
    QTest::newRow("one megabyte") << quint64(1048576) << "1024 Ko";
    QTest::newRow("largest shared text") << quint64(4095 * 1024) << "4095 Ko";
    // 4193792 bytes are 4095.5 units, a half that goes up to the even 4096: the size is still
    // under 4096 units, but its text is not.
    QTest::newRow("first text not shared") << quint64(4096 * 1024 - 512) << "4096 Ko";
    // The first factor is a quint64 so that the whole product is worked out in 64 bits; it would
    // overflow an int.
    QTest::newRow("3 GiB, no grouping") << quint64(3) * 1024 * 1024 * 1024 << "3145728 Ko";
    // All bits set is one byte short of 2^64, so the text rounds up to 2^54. Adding 512 before the
    // division would wrap round to a tiny number.
    QTest::newRow("largest 64-bit size") << ~quint64(0) << "18014398509481984 Ko";
}

void TestListing::sizeText()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(SizeText(bytes), text);
    // As the listing writes it after a row's other texts.
    QString row = QStringLiteral("nom");
    // Must add to the row and keep the "nom" already there.
    AppendSizeText(bytes, row);
    QCOMPARE(row, QStringLiteral("nom") + text);
}

void TestListing::dateText_data()
{
    QTest::addColumn<QDateTime>("lastWrite");
    QTest::addColumn<QString>("text");
    QTest::newRow("afternoon") << Local(2011, 3, 15, 14, 22, 8) << "15/03/2011 14:22:08";
    QTest::newRow("odd second shows the even one below")
        << Local(2011, 3, 15, 14, 22, 9) << "15/03/2011 14:22:08";
    QTest::newRow("midnight shows the date alone") << Local(2011, 3, 15, 0, 0, 0) << "15/03/2011";
    // Rounding comes before the test for midnight: 00:00:01 becomes 00:00:00, and so loses its
    // time.
    QTest::newRow("one second past midnight steps back to it")
        << Local(2011, 3, 15, 0, 0, 1) << "15/03/2011";
    // Rounding only goes down, so the last second of a day never turns into the next day.
    QTest::newRow("last step of the day")
        << Local(2011, 3, 15, 23, 59, 59) << "15/03/2011 23:59:58";
    QTest::newRow("morning, hours on two digits")
        << Local(2011, 3, 5, 7, 5, 4) << "05/03/2011 07:05:04";
    QTest::newRow("before 1980, shown as it is")
        << Local(1975, 6, 1, 10, 0, 0) << "01/06/1975 10:00:00";
    // 22:00 UTC on that day, so -7200 seconds: a negative count must still find the right day and
    // hour.
    QTest::newRow("before 1970") << Local(1969, 12, 31, 23, 0, 0) << "31/12/1969 23:00:00";
    QTest::newRow("after 2107") << Local(2200, 1, 1, 12, 0, 0) << "01/01/2200 12:00:00";
    // 10:00 UTC is 12:00 in Paris in summer.
    QTest::newRow("universal time shown in local summer time")
        << QDateTime(QDate(2011, 7, 1), QTime(10, 0), Qt::UTC) << "01/07/2011 12:00:00";
}

void TestListing::dateText()
{
    QFETCH(QDateTime, lastWrite);
    QFETCH(QString, text);
    QCOMPARE(DateText(lastWrite), text);
    // The listing's path, from the seconds the file system gives.
    TDateTexts texts;
    QCOMPARE(texts.dateText(lastWrite.toSecsSinceEpoch()), text);
    // Asked twice of the same object, so that the second answer must equal the first even if
    // something was kept from it.
    QCOMPARE(texts.dateText(lastWrite.toSecsSinceEpoch()), text);
}

// The text is the folder, then in brackets whatever narrows or widens the listing, then the count.
// With neither subfolders nor patterns there are no brackets at all.
void TestListing::statusText_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QString>("text");
    QTest::newRow("a folder") << "/home/marie/Photos" << 12 << false << QString()
                              << "/home/marie/Photos 12 fichier(s)";
    QTest::newRow("a virtual node")
        << "Ordinateur" << 0 << false << QString() << "Ordinateur 0 fichier(s)";
    QTest::newRow("a newline in the path")
        << QString::fromUtf8("/tmp/a\nb") << 1 << false << QString()
        << QString::fromUtf8("/tmp/a?b 1 fichier(s)");
    // Otherwise the count would read before the folder, right to left.
    QTest::newRow("a right-to-left override in the path")
        << QString::fromUtf8("/tmp/photo\u202egpj") << 3 << false << QString()
        << QString::fromUtf8("/tmp/photo?gpj 3 fichier(s)");
    QTest::newRow("with the subfolders") << "/home/marie" << 40 << true << QString()
                                         << "/home/marie (avec les sous-dossiers) 40 fichier(s)";
    // The question mark here is the pattern's own wildcard and is shown as typed; in the last row
    // it stands in place of a control character.
    QTest::newRow("filtered") << "/home/marie" << 2 << false << "*.pdf;*.od?"
                              << "/home/marie (*.pdf;*.od?) 2 fichier(s)";
    // The subfolders come first, then the patterns, parted by a semicolon with a space on each
    // side.
    QTest::newRow("both") << "/home/marie" << 5 << true << "*.pdf"
                          << "/home/marie (avec les sous-dossiers ; *.pdf) 5 fichier(s)";
    QTest::newRow("a control character in the patterns")
        << "/tmp" << 0 << false << QString::fromUtf8("*.a\u202e") << "/tmp (*.a?) 0 fichier(s)";
}

void TestListing::statusText()
{
    QFETCH(QString, folder);
    QFETCH(int, count);
    QFETCH(bool, subfolders);
    QFETCH(QString, patterns);
    QFETCH(QString, text);
    QCOMPARE(StatusText(folder, count, {subfolders, patterns}), text);
}

void TestListing::failureText_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<QString>("text");
    QTest::newRow("a folder") << "/home/marie/Photos" << 0
                              << "Le dossier « /home/marie/Photos » n'a pas pu être lu : "
                                 "permission refusée";
    // Otherwise the box would read backwards from the override on, and over three lines.
    const QString crafted = QStringLiteral("/tmp/rapport\u202eTXT.exe\u2028ligne2\nligne3");
    // Each of the three characters, the override, the line separator and the newline, gives one
    // question mark; the rest of the name stays as it is.
    const QString shown = QStringLiteral("/tmp/rapport?TXT.exe?ligne2?ligne3");
    QTest::newRow("a crafted folder name")
        << crafted << 0 << "Le dossier « " + shown + " » n'a pas pu être lu : permission refusée";
    // With a count above zero the message speaks of the entries and names the first of them, so
    // the crafted name appears twice and must be cleaned in both places.
    QTest::newRow("a crafted folder name, entries unreadable")
        << crafted << 3
        << "3 fichier(s) du dossier « " + shown + " » n'ont pas pu être lus (le premier : « "
            + shown + " ») : permission refusée";
}

void TestListing::failureText()
{
    QFETCH(QString, folder);
    QFETCH(int, unreadable);
    QFETCH(QString, text);
    TScanFailures failures;
    // Zero here means that the folder itself could not be read, and chooses the other message.
    failures.unreadable = unreadable;
    failures.firstName = QFile::encodeName(folder); // a name as crafted as its folder's
    // The system's error number is what becomes "permission refusée" at the end of both messages.
    failures.error = EACCES;
    QCOMPARE(ScanFailureText(folder, failures), text);
}

// The rows keep the exact size and time beside their texts.
void TestListing::listedWithoutAWindow()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    struct File
    {
        const char *name;
        qint64 bytes;
        qint64 modified;
    };
    // Not in the order the listing gives. The values cover an empty file dated 0, a size of
    // 5000000000 and a time of 2^33, both past 32 bits, and 1300195328, which is 15/03/2011
    // 14:22:08 in this zone.
    const File files[]
        = {{"b.txt", 1536, 1300195328}, {"A.jpg", 0, 0}, {"c", 5000000000, qint64(1) << 33}};
    for (const File &file : files) {
        const QByteArray path = QFile::encodeName(folder.filePath(QString::fromLatin1(file.name)));
        const int fd = open(path.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        // Gives the file its size without writing its bytes. It also changes the modification
        // time, so it has to come before futimens.
        QVERIFY(ftruncate(fd, file.bytes) == 0);
        // The first is the access time, the second the modification time that the listing shows.
        const timespec times[2] = {{file.modified, 0}, {file.modified, 0}};
        QVERIFY(futimens(fd, times) == 0);
        close(fd);
    }
    // The columns are added before the scan, as a list in a window would have them when its rows
    // arrive.
    TListViewModel rows;
    for (const TListColumn &column : FileListColumns)
        rows.addColumn(column);
    TScanFailures failures;
    QVERIFY(ScanFolder(QFile::encodeName(folder.path()), &rows, &failures));
    QCOMPARE(failures.error, 0);
    QCOMPARE(rows.count(), 3);
    TFileTypes types;
    // Gives, for each listed row, the place of its file in the array above: row 0 is A.jpg, which
    // is files[1].
    const int order[] = {1, 0, 2}; // A.jpg, b.txt, c
    for (int row = 0; row < 3; ++row) {
        const File &file = files[order[row]];
        const TListItem item = rows.item(row);
        QCOMPARE(item.Caption, QString::fromLatin1(file.name));
        QCOMPARE(item.Size, quint64(file.bytes));
        // Compared as a number, since the date text alone would hide an odd second.
        QCOMPARE(item.Modified, file.modified);
        // The files all stand in the scanned folder itself, so they share the number 0.
        QCOMPARE(item.Folder, 0u);
        // The caption is not among the subitems: these start with the size, then the type, then
        // the date.
        QCOMPARE(item.SubItems.value(0), SizeText(quint64(file.bytes)));
        QCOMPARE(item.SubItems.value(1), types.typeName(file.name, int(qstrlen(file.name))));
        QCOMPARE(item.SubItems.value(2), TDateTexts().dateText(file.modified));
    }
}

// The macro needs only the class declared above. The tests defined after it run too, in the order
// of the class's slots.
QTEST_MAIN(TestListing)
namespace {

// A group of entries read from three folders, as a reader hands it to a worker: the first
// folder's from its 10th entry on, the second's from its first, the third's from its 5th.
TFolderEntries ThreeFolders()
{
    TFolderEntries group;
    const std::vector<QList<QByteArray>> names {{"a0", "a1", "a2"}, {"b0", "b1"}, {"c0"}};
    // The place in its own folder of each span's first entry, which is not its index in the group:
    // b0 is at place 0 of its folder but at index 3 of the group.
    const qint64 firsts[] = {10, 0, 5};
    for (std::size_t span = 0; span < names.size(); ++span) {
        auto folder = std::make_shared<TWalkFolder>();
        folder->number = quint32(span + 1);
        // Comes before the names, because append gives an entry to the span started last.
        group.startSpan(folder, firsts[span]);
        for (const QByteArray &name : names[span])
            group.append(name.constData(), DT_REG);
    }
    return group;
}

// The group as "folder@place: names", span by span.
QString Described(const TFolderEntries &group)
{
    QStringList spans;
    for (std::size_t span = 0; span < group.spans.size(); ++span) {
        QString text = QStringLiteral("%1@%2:")
                           .arg(group.spans[span].folder->number)
                           .arg(group.spans[span].first);
        // The index runs over the whole group, from the span's begin up to, but not including, its
        // end.
        for (int i = group.spans[span].begin; i < group.end(span); ++i)
            text += QLatin1Char(' ') + QLatin1String(group.name(i));
        spans.append(text);
    }
    return spans.join(QStringLiteral(" | "));
}

} // namespace

void TestListing::entriesFrom_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("rest");

    // What a worker given up at an entry leaves to the next: each span keeps its folder and the
    // place of its first entry, so that an unreadable entry is still named by its own place.
    QTest::newRow("every entry") << 0 << "1@10: a0 a1 a2 | 2@0: b0 b1 | 3@5: c0";
    QTest::newRow("within the first folder") << 1 << "1@11: a1 a2 | 2@0: b0 b1 | 3@5: c0";
    // The first three entries are a whole span, so it disappears instead of staying with no names.
    QTest::newRow("at a folder's first entry") << 3 << "2@0: b0 b1 | 3@5: c0";
    // Index 4 is one entry into the second span, which begins at 3, so its place moves from 0 to
    // 1.
    QTest::newRow("within the second folder") << 4 << "2@1: b1 | 3@5: c0";
    QTest::newRow("the last entry") << 5 << "3@5: c0";
    // An index equal to the count is allowed and leaves a group without spans.
    QTest::newRow("past the last entry") << 6 << "";
}

void TestListing::entriesFrom()
{
    QFETCH(int, index);
    QFETCH(QString, rest);

    const TFolderEntries group = ThreeFolders();
    QCOMPARE(Described(group), QStringLiteral("1@10: a0 a1 a2 | 2@0: b0 b1 | 3@5: c0"));
    for (int i = 0; i < group.count(); ++i)
        QCOMPARE(group.spans[group.spanOf(i)].folder->number, quint32(i < 3 ? 1 : i < 5 ? 2 : 3));
    const TFolderEntries left = group.from(index);
    QCOMPARE(Described(left), rest);
    // Nothing is lost or doubled: the entries left and those passed over make up the whole group.
    QCOMPARE(left.count(), group.count() - index);
}

void TestListing::readersTogether_data()
{
    QTest::addColumn<int>("most");
    QTest::addColumn<int>("readers");

    // Readers that push into a full queue together, and a worker that takes from it: every
    // group comes out, whichever reader fills the queue while another waits for room (one
    // that waited again without saying so was never woken, and the listing never ended).
    QTest::newRow("a queue of one group, two readers") << 1 << 2;
    QTest::newRow("a queue of two groups, two readers") << 2 << 2;
    QTest::newRow("a walk's queue, two readers") << 16 << 2;
    QTest::newRow("a walk's queue, eight readers") << 16 << 8;
}

void TestListing::readersTogether()
{
    QFETCH(int, most);
    QFETCH(int, readers);

    constexpr int GroupsEach = 20000;
    TEntryQueue queue {std::size_t(most)};
    // A plain int is enough: only the worker writes it, and it is read here after the worker is
    // joined.
    int taken = 0;
    std::thread worker([&queue, &taken] {
        TFolderEntries entries;
        // Ends when pop returns false. The total below comes out right only if groups still
        // waiting when the queue is closed are handed out first.
        while (queue.pop(entries)) {
            taken += entries.count();
            entries.spans.clear();
        }
    });
    std::vector<std::thread> pushing;
    for (int r = 0; r < readers; ++r) {
        pushing.emplace_back([&queue] {
            TFolderEntries group;
            for (int i = 0; i < GroupsEach; ++i) {
                // The same group is filled again after each push, so push must leave it empty;
                // otherwise the second one would carry two entries and the total would be too
                // large.
                group.startSpan(std::make_shared<TWalkFolder>(), 0);
                group.append("fichier", DT_REG);
                queue.push(group);
            }
        });
    }
    for (std::thread &reader : pushing)
        reader.join();
    // Closed only after every reader is joined, as no push may follow, and before the worker is
    // joined, as its loop would otherwise wait for ever.
    queue.close();
    worker.join();
    // Each group holds one entry, so entries count groups: eight readers must give 160000. A
    // wake-up that is lost shows earlier, as a join that never returns.
    QCOMPARE(taken, readers * GroupsEach);
}

#include "tst_listing.moc"
