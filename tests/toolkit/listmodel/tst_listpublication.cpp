// Rows whose order was made elsewhere reach the view a part at a time, while every reader
// still sees all of them in order, and a list cleared meanwhile starts afresh.

#include "tlistrowblock.h"
#include "tlistviewmodel.h"
#include "tsortkeys.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <algorithm>

namespace {

// Deliberately out of order, and all lower-case ASCII, so that sorting by key and sorting the
// plain strings agree.
const QStringList Names {"delta", "alpha", "echo", "charlie", "bravo", "foxtrot", "golf"};

// The names as a worker hands them over: a block of rows, their keys and their order.
void AddAsAWorkerDoes(TListViewModel &list)
{
    TSortKeys keys {QLocale()};
    TListRowBlock block;
    for (const QString &name : Names) {
        block.addRow();
        block.addText(name);
        // Appended in the same pass as the row, so that key i belongs to row i of the block.
        keys.append(name, name.toUtf8());
    }
    block.finish();
    const TSortKeys::Taken taken = keys.take();
    std::vector<int> order(std::size_t(Names.size()));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Sorts row numbers and leaves the rows where they are: for these names the order becomes 1,
    // 4, 3, 0, 2, 5, 6.
    std::sort(order.begin(), order.end(), [&taken](int a, int b) {
        return TSortKeys::compare(taken.keys[std::size_t(a)], taken.keys[std::size_t(b)]) < 0;
    });
    list.addSortedRows(block, taken, order);
    QVERIFY(list.adoptOrder(order));
}

QStringList Sorted()
{
    QStringList sorted = Names;
    sorted.sort();
    return sorted;
}

// Reads through index() and data() as a view would, so it sees only the rows published so far.
QStringList ShownCaptions(TListViewModel &list)
{
    QStringList captions;
    for (int row = 0; row < list.rowCount(); ++row)
        captions.append(list.index(row, 0).data().toString());
    return captions;
}

} // namespace

class TestListPublication : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsArriveInParts();
    void readerGetsEveryRow();
    void clearedMeanwhile();
    void rowAddedMeanwhile();

private:
    std::unique_ptr<TListViewModel> m_list;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestListPublication::init()
{
    m_list = std::make_unique<TListViewModel>();
    m_list->addColumn({QStringLiteral("Nom"), 100, Qt::AlignLeft});
    // Watches the model's signals during each test and reports an inconsistent one as a failure of
    // that test.
    m_tester = std::make_unique<QAbstractItemModelTester>(m_list.get());
    // Must come before the rows are added: the tests count on starting with none of them shown.
    m_list->holdPublication();
    AddAsAWorkerDoes(*m_list);
}

void TestListPublication::cleanup()
{
    // The tester observes the list, so it goes first.
    m_tester.reset();
    m_list.reset();
}

void TestListPublication::rowsArriveInParts()
{
    QCOMPARE(m_list->rowCount(), 0);
    // False means that rows are still waiting. Seven rows in parts of three go out as 3, 3 and 1,
    // and the third call returns true.
    QVERIFY(!m_list->publishSome(3));
    QCOMPARE(ShownCaptions(*m_list), Sorted().mid(0, 3));
    QVERIFY(!m_list->publishSome(3));
    QVERIFY(m_list->publishSome(3));
    QCOMPARE(ShownCaptions(*m_list), Sorted());
    m_list->releasePublication();
    QCOMPARE(ShownCaptions(*m_list), Sorted());
}

void TestListPublication::readerGetsEveryRow()
{
    QVERIFY(!m_list->publishSome(2));
    QCOMPARE(m_list->count(), Names.size());
    QCOMPARE(m_list->item(Names.size() - 1).Caption, Sorted().last());
    QCOMPARE(ShownCaptions(*m_list), Sorted());
    // The reads above made the list show all its rows, so nothing is left to publish.
    QVERIFY(m_list->publishSome(2));
    m_list->releasePublication();
}

void TestListPublication::clearedMeanwhile()
{
    QVERIFY(!m_list->publishSome(2));
    m_list->clear();
    QCOMPARE(m_list->rowCount(), 0);
    // The five rows still waiting were dropped by clear(), so there is nothing to publish and the
    // answer is true.
    QVERIFY(m_list->publishSome(2));
    AddAsAWorkerDoes(*m_list);
    m_list->releasePublication();
    QCOMPARE(ShownCaptions(*m_list), Sorted());
}

void TestListPublication::rowAddedMeanwhile()
{
    QVERIFY(!m_list->publishSome(4));
    // "aaa" sorts before the four rows already shown, so it must end up at the top and not after
    // the rows still waiting.
    m_list->addItem(TListItem {QStringLiteral("aaa"), {}, -1});
    m_list->releasePublication();
    QCOMPARE(ShownCaptions(*m_list), QStringList {"aaa"} + Sorted());
}

QTEST_GUILESS_MAIN(TestListPublication)
#include "tst_listpublication.moc"
