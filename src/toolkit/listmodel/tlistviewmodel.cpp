/*
 * Sorts rows as they arrive and shows them to the view in as few steps as it can. A row's key and
 * record are added under the same index, and from then on only indices are moved: first into
 * sorted runs in m_pending, then by publish into m_order, of which the view has the first m_shown.
 * Publishing happens from a queued call, at the end of a hold, or when a reader asks for the rows.
 * Keys have to go in before their rows' run is merged, since merging compares them by index.
 */
#include "tlistviewmodel.h"

#include "timagelist.h"

#include <QLocale>

#include <algorithm>

TListViewModel::TListViewModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_keys(QLocale())
{
}

void TListViewModel::addColumn(const TListColumn &column)
{
    beginInsertColumns(QModelIndex(), int(m_columns.size()), int(m_columns.size()));
    m_columns.append(column);
    endInsertColumns();
}

void TListViewModel::mergeLastRuns()
{
    // Needs two runs at least. With runs starting at 0, 4 and 6 in 8 rows, 6 is taken off and [4,
    // 6) and [6, 8) become one run, leaving 0 and 4.
    const std::size_t middle = m_runStarts.back();
    m_runStarts.pop_back();
    m_merger.mergeAdjacent(m_pending, m_runStarts.back(), middle, m_pending.size(), m_scratch);
}

// Merges neighbouring runs two by two until one is left: O(n log runs), whatever their lengths.
void TListViewModel::mergeAllRuns()
{
    while (m_runStarts.size() > 1) {
        std::vector<std::size_t> merged;
        // Runs starting at 0, 5 and 9 in 12 rows become 0 and 9 in the first pass, the odd last
        // run passing through as it is, and a single run in the second.
        for (std::size_t run = 0; run < m_runStarts.size(); run += 2) {
            merged.push_back(m_runStarts[run]);
            if (run + 1 == m_runStarts.size())
                break;
            const std::size_t last
                = run + 2 < m_runStarts.size() ? m_runStarts[run + 2] : m_pending.size();
            m_merger.mergeAdjacent(
                m_pending, m_runStarts[run], m_runStarts[run + 1], last, m_scratch);
        }
        m_runStarts.swap(merged);
    }
}

// A new run of the last rows added.
void TListViewModel::addRun(std::size_t length)
{
    // The rows go in as they were added and are not sorted here, so a run longer than one row
    // would have to be in order already.
    const int first = m_rows.count() - int(length);
    m_runStarts.push_back(m_pending.size());
    for (int row = first; row < m_rows.count(); ++row)
        m_pending.push_back(row);
    mergeRunsOfLikeLength();
}

// While nothing holds publication back, two runs of like length become one, so that each row
// takes part in O(log n) merges.
void TListViewModel::mergeRunsOfLikeLength()
{
    if (m_holds > 0)
        return;
    const auto runLength = [this](std::size_t run) {
        return (run + 1 < m_runStarts.size() ? m_runStarts[run + 1] : m_pending.size())
            - m_runStarts[run];
    };
    // Keeps the lengths strictly falling: after runs of 4, 2 and 1, one more row merges 1 with 1,
    // 2 with 2 and 4 with 4 into a single run of 8.
    while (m_runStarts.size() >= 2
        && runLength(m_runStarts.size() - 2) <= runLength(m_runStarts.size() - 1))
        mergeLastRuns();
    queuePublication();
}

void TListViewModel::queuePublication()
{
    // One queued call serves every row added before it runs, so a burst of additions reaches the
    // view as one publication.
    if (m_publishQueued)
        return;
    m_publishQueued = true;
    QMetaObject::invokeMethod(this, &TListViewModel::publish, Qt::QueuedConnection);
}

void TListViewModel::addItem(const TListItem &item, const QByteArray &fileName)
{
    // Equal for the locale (an NFC and an NFD spelling, two names shown alike): the bytes
    // decide, so the order never depends on the order the rows came in.
    m_keys.append(item.Caption, fileName.isEmpty() ? item.Caption.toUtf8() : fileName, item.Folder);
    // Has to follow the key and come before addRun, which takes the new row's index from the count
    // of rows and may compare its key at once.
    m_rows.append(item);
    addRun(1);
}

void TListViewModel::addSortedRows(
    TListRowBlock &rows, const TSortKeys::Taken &keys, const std::vector<int> &order)
{
    if (rows.isEmpty())
        return;
    m_keys.adopt(keys);
    // Taken before the block is adopted, as the order counts from the block's first row: with 100
    // rows present, an order of 2, 0, 1 becomes 102, 100, 101.
    const int first = m_rows.count();
    m_rows.adopt(rows);
    m_runStarts.push_back(m_pending.size());
    for (int row : order)
        m_pending.push_back(first + row);
    mergeRunsOfLikeLength();
}

bool TListViewModel::adoptOrder(std::vector<int> order)
{
    // Only the counts are checked; that the order holds each index once, and sorted, is up to the
    // caller.
    if (!m_order.empty() || order.size() != std::size_t(m_rows.count())
        || m_pending.size() != std::size_t(m_rows.count()))
        return false;
    m_pending.swap(order);
    m_runStarts.assign(1, 0);
    return true;
}

int TListViewModel::count()
{
    publish();
    return int(m_order.size());
}

TListItem TListViewModel::item(int index)
{
    publish();
    return m_rows.item(m_order.at(std::size_t(index)));
}

void TListViewModel::clear()
{
    beginResetModel();
    std::vector<std::shared_ptr<void>> parts;
    m_rows.releaseInto(parts);
    m_keys.releaseInto(parts);
    // The order goes with the rows to be freed in the background, while m_pending is freed right
    // here. Holds are left standing, so a clear in the middle of a fill does not end its hold.
    parts.push_back(std::make_shared<std::vector<int>>(std::move(m_order)));
    m_order.clear();
    m_shown = 0;
    std::vector<int>().swap(m_pending);
    m_runStarts.clear();
    endResetModel();
    m_release.release(std::move(parts));
}

void TListViewModel::holdPublication()
{
    ++m_holds;
}

void TListViewModel::releasePublication()
{
    // Holds nest, and only the last release publishes; a release without a hold does nothing.
    if (m_holds > 0 && --m_holds == 0)
        publish();
}

// Gives the view the rows of m_order up to that count.
void TListViewModel::showUpTo(std::size_t count)
{
    if (count <= m_shown)
        return;
    // Qt takes the first and last new row, both included: going from 100 rows shown to 300
    // announces 100 to 299. rowCount answers m_shown, so it changes between the two calls.
    beginInsertRows(QModelIndex(), int(m_shown), int(count) - 1);
    m_shown = count;
    endInsertRows();
}

bool TListViewModel::publishSome(int most)
{
    // Everything in m_order is shown already, so rows still pending have to be merged among
    // published ones, which cannot be done in portions.
    if (!m_order.empty() && m_shown == m_order.size()) {
        publish();
        return true;
    }
    // A single run is the final order as it stands, so it becomes m_order without a merge and the
    // view is told of it piece by piece. With 2500 rows and 1000 at most, three calls show 1000,
    // 2000 and 2500, the last answering true.
    if (m_order.empty() && m_runStarts.size() == 1) {
        m_order.swap(m_pending);
        m_runStarts.clear();
    }
    // Either several runs still need merging, or rows came in after a publication in portions
    // began.
    if (!m_pending.empty()) {
        publish();
        return true;
    }
    showUpTo(std::min(m_order.size(), m_shown + std::size_t(most)));
    return m_shown == m_order.size();
}

void TListViewModel::publish()
{
    // Where every row is published, a publish changes nothing, so that a write's thread may read
    // the rows while the interface thread runs a publication queued before.
    if (m_publishQueued)
        m_publishQueued = false;
    // Rows left over from a publication in portions are shown first, so that the block below
    // starts right after what the view has.
    showUpTo(m_order.size());
    if (m_pending.empty())
        return;
    mergeAllRuns();
    m_runStarts.clear();

    // The new rows arrive as one block after the published ones, then take their places.
    const std::size_t oldCount = m_order.size();
    beginInsertRows(QModelIndex(), int(oldCount), int(oldCount + m_pending.size()) - 1);
    if (m_order.empty())
        m_order.swap(m_pending);
    else
        m_order.insert(m_order.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
    m_shown = m_order.size();
    endInsertRows();
    // Both parts are sorted, so comparing the first new row with the last old one tells whether
    // they are in order already; rows that all come after the old ones need no layout change.
    if (oldCount > 0 && m_merger.before(m_order[oldCount], m_order[oldCount - 1]))
        reorderPublished(oldCount);
    // The merges grow it to the length of the longest first run, room not worth keeping between
    // publications.
    std::vector<int>().swap(m_scratch);
}

void TListViewModel::reorderPublished(std::size_t oldCount)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Selection and current row follow their rows to their new places.
    const QModelIndexList from = persistentIndexList();
    // The rows' indices are noted before the merge, since afterwards the old places in m_order
    // hold other rows.
    std::vector<int> itemOf;
    itemOf.reserve(std::size_t(from.size()));
    for (const QModelIndex &index : from)
        itemOf.push_back(m_order[std::size_t(index.row())]);
    m_merger.mergeAdjacent(m_order, 0, oldCount, m_order.size(), m_scratch);
    // The inverse of m_order: an order of 2, 0, 1 gives row 2 place 0, row 0 place 1 and row 1
    // place 2. Every row is published by now, so each entry is filled.
    std::vector<int> rowOfItem(std::size_t(m_rows.count()));
    for (std::size_t row = 0; row < m_order.size(); ++row)
        rowOfItem[std::size_t(m_order[row])] = int(row);
    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype i = 0; i < from.size(); ++i)
        to.append(createIndex(rowOfItem[std::size_t(itemOf[std::size_t(i)])], from.at(i).column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TListViewModel::rowCount(const QModelIndex &parent) const
{
    // Counts what the view has been told of, not m_order, which is ahead of it during a
    // publication in portions.
    return parent.isValid() ? 0 : int(m_shown);
}

int TListViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount();
}

QVariant TListViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const TListRow &row = m_rows.at(m_order[std::size_t(index.row())]);
    switch (role) {
    case Qt::DisplayRole: {
        QString joined;
        // The text may be a view into joined, so toString copies it before joined goes. The header
        // may have more columns than a record has cells; those beyond are empty.
        return index.column() < TListRow::Cells
            ? m_rows.text(row, index.column(), joined).toString()
            : QString();
    }
    case Qt::DecorationRole:
        if (index.column() == 0 && m_images)
            return m_images->icon(row.image);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column(index.column()).Alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TListViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return column(section).Caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(column(section).Alignment | Qt::AlignVCenter);
    return {};
}
