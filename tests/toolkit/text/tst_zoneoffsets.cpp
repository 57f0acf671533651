// The wall-clock times of the zone offsets kept a day at a time, against the system's own
// localtime_r, around every change of offset (and every leap second) of every installed zone.

#include "tzoneoffsets.h"

#include <QDirIterator>
#include <QFile>
#include <QtEndian>
#include <QtTest>

#include <ctime>
#include <thread>
#include <vector>

namespace {

const QString ZoneFolder = QStringLiteral("/usr/share/zoneinfo");

// The moments where a zone file's offset changes and its leap seconds, read from its version 2
// part (64-bit times) where it has one, else from its version 1 part. Empty for what is not a
// zone file.
std::vector<qint64> Changes(const QByteArray &file)
{
    std::vector<qint64> changes;
    const auto count = [&file](qsizetype header, int field) {
        return qint64(qFromBigEndian<quint32>(file.constData() + header + 20 + 4 * field));
    };
    const auto partSize = [&count](qsizetype header, int timeSize) {
        return 44 + count(header, 3) * (timeSize + 1) + count(header, 4) * 6 + count(header, 5)
            + count(header, 2) * (timeSize + 4) + count(header, 1) + count(header, 0);
    };
    if (file.size() < 44 || !file.startsWith("TZif"))
        return changes;
    qsizetype header = 0;
    int timeSize = 4;
    if (file.at(4) >= '2' && file.size() >= partSize(0, 4) + 44) {
        header = partSize(0, 4);
        timeSize = 8;
    }
    if (file.size() < header + partSize(header, timeSize))
        return changes;
    const auto time = [&file, timeSize](qsizetype at) {
        return timeSize == 8 ? qFromBigEndian<qint64>(file.constData() + at)
                             : qint64(qFromBigEndian<qint32>(file.constData() + at));
    };
    const qint64 transitions = count(header, 3);
    for (qint64 i = 0; i < transitions; ++i)
        changes.push_back(time(header + 44 + i * timeSize));
    const qsizetype leaps
        = header + 44 + transitions * (timeSize + 1) + count(header, 4) * 6 + count(header, 5);
    for (qint64 i = 0; i < count(header, 2); ++i)
        changes.push_back(time(leaps + i * (timeSize + 4)));
    return changes;
}

// The system's wall clock at the moment, a leap second read as the second before it.
std::optional<qint64> SystemWallClock(qint64 moment)
{
    const std::time_t seconds = std::time_t(moment);
    std::tm local;
    if (!localtime_r(&seconds, &local))
        return std::nullopt;
    const QDate date(local.tm_year + 1900 > 0 ? local.tm_year + 1900 : local.tm_year + 1899,
        local.tm_mon + 1, local.tm_mday);
    return (date.toJulianDay() - 2440588) * 86400 + local.tm_hour * 3600 + local.tm_min * 60
        + qMin(local.tm_sec, 59);
}

} // namespace

class TestZoneOffsets : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase();

    void everyChangeOfEveryZone();
    void farMoments();
    void sharedByThreads_data();
    void sharedByThreads();
    void forgottenOnceNoneIsLeft();
};

void TestZoneOffsets::cleanupTestCase()
{
    qunsetenv("TZ");
    tzset();
}

// Each change is looked at from the moments around it and from halfway to the next, in the
// order of time, so that a day asked once is then answered from what was kept of it: a zone
// that changed its offset and changed it back within a day would be answered wrong there.
void TestZoneOffsets::everyChangeOfEveryZone()
{
    int zones = 0;
    qint64 moments = 0;
    QDirIterator files(ZoneFolder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        std::vector<qint64> changes = Changes(file.readAll());
        if (changes.empty())
            continue;
        std::sort(changes.begin(), changes.end());
        qputenv("TZ", ":" + QFile::encodeName(path));
        tzset();
        TZoneOffsets zone;
        ++zones;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const qint64 next = i + 1 < changes.size() ? changes[i + 1] : changes[i] + 2 * 86400;
            for (const qint64 moment : {changes[i] - 86400, changes[i] - 1, changes[i],
                     changes[i] + 1, changes[i] + (next - changes[i]) / 2}) {
                ++moments;
                const std::optional<qint64> expected = SystemWallClock(moment);
                const std::optional<qint64> actual = zone.wallClock(moment);
                if (actual != expected)
                    QFAIL(qPrintable(QStringLiteral("%1 at %2: %3, the system says %4")
                                         .arg(path)
                                         .arg(moment)
                                         .arg(actual ? QString::number(*actual) : "rien")
                                         .arg(expected ? QString::number(*expected) : "rien")));
            }
        }
    }
    QVERIFY2(zones > 300, "the zone files of tzdata are installed");
    qInfo("%d zones, %lld moments", zones, moments);
}

// Before 1900, after 2037 (the zone's rule, past its listed changes) and beyond the calendar.
void TestZoneOffsets::farMoments()
{
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    TZoneOffsets zone;
    for (const qint64 moment : {qint64(-5000000000), qint64(-1), qint64(0), qint64(2216250000),
             qint64(4102444800), qint64(253402300799), qint64(67768036191676800)})
        QCOMPARE(zone.wallClock(moment), SystemWallClock(moment));
    // The summer change of 2100: the day of the change, asked on both sides of it.
    const qint64 change = QDateTime(QDate(2100, 3, 28), QTime(1, 0), Qt::UTC).toSecsSinceEpoch();
    for (const qint64 moment : {change - 1, change, change + 1, change + 3600})
        QCOMPARE(zone.wallClock(moment), SystemWallClock(moment));
}

void TestZoneOffsets::sharedByThreads_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addRow("Paris, a change each spring and autumn") << QByteArray(":Europe/Paris");
    QTest::addRow("Sao Paulo, summer times come and gone") << QByteArray(":America/Sao_Paulo");
    QTest::addRow("a rule of its own") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3");
}

// Instances alive together, one per thread, each going through the moments of 120 years in an
// order of its own, as the workers of a listing do: each answers as the system does, whichever
// thread asked about a day first.
void TestZoneOffsets::sharedByThreads()
{
    QFETCH(QByteArray, zone);
    qputenv("TZ", zone);
    tzset();
    constexpr qint64 Step = 7 * 3559; // seven times bench_scan's files' step, a few a day
    const qint64 newest = 1798761600; // 2027-01-01
    std::vector<qint64> moments;
    for (qint64 moment = newest - 120 * 365 * 86400LL; moment < newest; moment += Step)
        moments.push_back(moment);
    std::vector<std::optional<qint64>> expected;
    for (const qint64 moment : moments)
        expected.push_back(SystemWallClock(moment));
    constexpr int Threads = 4;
    std::vector<TZoneOffsets> zones(Threads);
    std::vector<std::size_t> wrong(Threads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            // Each from its own quarter of the moments, every other one backwards.
            const std::size_t count = moments.size();
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t step = t % 2 == 0 ? i : count - 1 - i;
                const std::size_t at = (std::size_t(t) * count / Threads + step) % count;
                if (zones[std::size_t(t)].wallClock(moments[at]) != expected[at])
                    ++wrong[std::size_t(t)];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < Threads; ++t)
        QVERIFY2(wrong[std::size_t(t)] == 0,
            qPrintable(QStringLiteral("thread %1: %2 of %3 moments differ from the system's")
                           .arg(t)
                           .arg(wrong[std::size_t(t)])
                           .arg(moments.size())));
}

// A zone changed between two listings is the new one's: once no instance is left, what was
// kept of the days goes with them.
void TestZoneOffsets::forgottenOnceNoneIsLeft()
{
    const qint64 noonInJuly = 1783080000; // 2026-07-03 12:00 UTC
    qputenv("TZ", ":Europe/Paris");
    tzset();
    {
        const TZoneOffsets paris;
        QCOMPARE(paris.wallClock(noonInJuly), std::optional<qint64>(noonInJuly + 2 * 3600));
    }
    qputenv("TZ", ":America/New_York");
    tzset();
    const TZoneOffsets newYork;
    QCOMPARE(newYork.wallClock(noonInJuly), std::optional<qint64>(noonInJuly - 4 * 3600));
}

QTEST_APPLESS_MAIN(TestZoneOffsets)
#include "tst_zoneoffsets.moc"
