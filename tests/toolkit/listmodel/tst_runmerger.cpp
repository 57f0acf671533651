// The one merger of sorted runs, as the list and the scan's workers use it: every row once, in
// the order of the keys (the folder's rank, then the name), rows of equal keys by their index,
// whatever the runs' lengths and the number of parts a merge is cut into.

#include "trunmerger.h"

#include <QTest>

#include <algorithm>
#include <numeric>

namespace {

// Keys as TSortKeys writes them, made from plain texts: the C locale's key of a text is its
// UTF-8 bytes.
class Keys
{
public:
    explicit Keys(const QList<QPair<quint32, QString>> &rows)
        : m_keys(QLocale::c())
    {
        for (const auto &[folder, name] : rows)
            m_keys.append(name, name.toUtf8(), folder);
    }
    const char *key(int index) const { return m_keys.key(index); }
    int count() const { return m_keys.count(); }

private:
    TSortKeys m_keys;
};

// Rows [from, to) in their sorted order.
std::vector<int> SortedRun(const TRunMerger<Keys> &merger, int from, int to)
{
    std::vector<int> run(std::size_t(to - from));
    std::iota(run.begin(), run.end(), from);
    std::sort(run.begin(), run.end(), [&merger](int a, int b) { return merger.before(a, b); });
    return run;
}

} // namespace

class TestRunMerger : public QObject
{
    Q_OBJECT
private slots:
    void mergesInOrder_data();
    void mergesInOrder();
    void foldersBeforeNames();
};

void TestRunMerger::mergesInOrder_data()
{
    QTest::addColumn<int>("firstLength");
    QTest::addColumn<int>("secondLength");
    QTest::addColumn<int>("parts");
    QTest::newRow("both empty") << 0 << 0 << 1;
    QTest::newRow("first empty") << 0 << 5 << 2;
    QTest::newRow("second empty, more parts than rows") << 3 << 0 << 7;
    QTest::newRow("one row each") << 1 << 1 << 2;
    QTest::newRow("even, one part") << 50 << 50 << 1;
    QTest::newRow("uneven, two parts") << 97 << 3 << 2;
    QTest::newRow("uneven the other way, seven parts") << 5 << 211 << 7;
    QTest::newRow("long, seven parts") << 1000 << 777 << 7;
}

// Names drawn with many equal ones, in two folders, so that the parts' bounds fall among rows
// of equal names and the index must decide.
void TestRunMerger::mergesInOrder()
{
    QFETCH(int, firstLength);
    QFETCH(int, secondLength);
    QFETCH(int, parts);
    QList<QPair<quint32, QString>> rows;
    for (int i = 0; i < firstLength + secondLength; ++i)
        rows.append({quint32(i % 3 == 0), QStringLiteral("n%1").arg((i * 7919) % 13)});
    const Keys keys(rows);
    const TRunMerger<Keys> merger(keys);
    const std::vector<int> first = SortedRun(merger, 0, firstLength);
    const std::vector<int> second = SortedRun(merger, firstLength, firstLength + secondLength);
    const std::vector<int> expected = SortedRun(merger, 0, firstLength + secondLength);

    QCOMPARE(merger.merged(first, second, parts), expected);
    QCOMPARE(merger.merged(second, first, parts), expected);
    // In place, as the list merges two runs that stand side by side.
    std::vector<int> adjacent = first;
    adjacent.insert(adjacent.end(), second.begin(), second.end());
    std::vector<int> scratch;
    merger.mergeAdjacent(adjacent, 0, first.size(), adjacent.size(), scratch);
    QCOMPARE(adjacent, expected);
}

void TestRunMerger::foldersBeforeNames()
{
    // Ranks from one byte of key to several: 254, 255 and 65025 are where the rank's digits grow.
    const QList<quint32> folders {65025, 0, 255, 1, 254, 70000, 256, 0};
    QList<QPair<quint32, QString>> rows;
    for (int i = 0; i < folders.size(); ++i)
        rows.append({folders.at(i), i % 2 == 0 ? QStringLiteral("a") : QStringLiteral("z")});
    const Keys keys(rows);
    const TRunMerger<Keys> merger(keys);
    const std::vector<int> merged
        = merger.merged(SortedRun(merger, 0, 4), SortedRun(merger, 4, int(folders.size())), 2);
    QList<quint32> ranks;
    for (int row : merged)
        ranks.append(folders.at(row));
    QCOMPARE(ranks, (QList<quint32> {0, 0, 1, 254, 255, 256, 65025, 70000}));
    // Within a folder, by name: rows 1 ("z") and 7 ("z") of folder 0 keep their index order.
    QCOMPARE(merged.at(0), 1);
    QCOMPARE(merged.at(1), 7);
}

QTEST_GUILESS_MAIN(TestRunMerger)
#include "tst_runmerger.moc"
