/*
 * Keeps a list's rows sorted while they are still being added. Items stay where they were added
 * and go by that number; m_order maps each shown row to an item number. New rows gather in sorted
 * runs, which publish merges and shows to the views as one block, either from the event loop or as
 * soon as count or item is called.
 */
#include "tlistviewmodel.h"

#include "timagelist.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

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

QByteArray TListViewModel::nameBytes(int index) const
{
    const auto spelled = m_fileNames.constFind(index);
    return spelled != m_fileNames.constEnd() ? *spelled
                                             : m_items[std::size_t(index)].Caption.toUtf8();
}

// A strict order: the item numbers settle full ties, so two different rows never compare equal and
// a merge has one possible result.
bool TListViewModel::before(int a, int b) const
{
    const int order = std::strcmp(m_keys.key(a), m_keys.key(b));
    if (order != 0)
        return order < 0;
    // Equal for the locale (an NFC and an NFD spelling, two names shown alike): the bytes
    // decide, so the order never depends on the order of the folder's entries.
    const int bytes = nameBytes(a).compare(nameBytes(b));
    return bytes != 0 ? bytes < 0 : a < b;
}

// Both runs must already be sorted by before, as std::merge requires.
TListViewModel::Run TListViewModel::merged(const Run &first, const Run &second) const
{
    Run result(first.size() + second.size());
    std::merge(first.begin(), first.end(), second.begin(), second.end(), result.begin(),
        [this](int a, int b) { return before(a, b); });
    return result;
}

// Needs at least two runs.
void TListViewModel::mergeLastRuns()
{
    Run last = std::move(m_runs.back());
    m_runs.pop_back();
    m_runs.back() = merged(m_runs.back(), last);
}

// The key, the file name and the item must share one number, so the key is appended, and the name
// filed under the current size, before the item is pushed. Run sizes go 1, then 2, then 2 and 1; a
// fourth row makes 2, 1, 1, which collapses to 2, 2 and then 4.
void TListViewModel::addItem(TListItem item, const QByteArray &fileName)
{
    m_keys.append(item.Caption);
    if (!fileName.isEmpty())
        m_fileNames.insert(int(m_items.size()), fileName);
    m_items.push_back(std::move(item));
    m_runs.push_back(Run {int(m_items.size()) - 1});
    // Two runs of like length become one: each row takes part in O(log n) merges.
    while (m_runs.size() >= 2 && m_runs[m_runs.size() - 2].size() <= m_runs.back().size())
        mergeLastRuns();
    // One queued call serves all rows added before it runs.
    if (m_holds == 0 && !m_publishQueued) {
        m_publishQueued = true;
        QMetaObject::invokeMethod(this, &TListViewModel::publish, Qt::QueuedConnection);
    }
}

int TListViewModel::count()
{
    publish();
    return int(m_order.size());
}

const TListItem &TListViewModel::item(int index)
{
    publish();
    return m_items.at(std::size_t(m_order.at(std::size_t(index))));
}

// A publish still queued finds no runs and returns; holds stay counted.
void TListViewModel::clear()
{
    beginResetModel();
    m_items.clear();
    m_keys.clear();
    m_fileNames.clear();
    m_order.clear();
    m_runs.clear();
    endResetModel();
}

void TListViewModel::holdPublication()
{
    ++m_holds;
}

// Holds nest: only the last release publishes, and one without a hold does nothing.
void TListViewModel::releasePublication()
{
    if (m_holds > 0 && --m_holds == 0)
        publish();
}

void TListViewModel::publish()
{
    // Cleared even when there is nothing to show, so that the next row added can queue a call
    // again.
    m_publishQueued = false;
    if (m_runs.empty())
        return;
    while (m_runs.size() > 1)
        mergeLastRuns();
    const Run added = std::move(m_runs.back());
    m_runs.clear();

    // The new rows arrive as one block after the published ones, then take their places.
    const std::size_t oldCount = m_order.size();
    // The last row is inclusive: 2 rows added to 3 take rows 3 to 4.
    beginInsertRows(QModelIndex(), int(oldCount), int(oldCount + added.size()) - 1);
    m_order.insert(m_order.end(), added.begin(), added.end());
    endInsertRows();
    // Both parts are sorted, so if the first new row does not precede the last old one, the whole
    // is in order already.
    if (oldCount > 0 && before(m_order[oldCount], m_order[oldCount - 1]))
        reorderPublished(oldCount);
}

void TListViewModel::reorderPublished(std::size_t oldCount)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const Run head(m_order.begin(), m_order.begin() + std::ptrdiff_t(oldCount));
    const Run tail(m_order.begin() + std::ptrdiff_t(oldCount), m_order.end());
    const Run order = merged(head, tail);

    // Selection and current row follow their rows to their new places.
    std::vector<int> rowOfItem(m_items.size());
    // Inverts the order, from item number to new row. With items 0, 2 published and 1 added, the
    // order becomes 0, 1, 2, and an index on row 1 (item 2) moves to row 2.
    for (std::size_t row = 0; row < order.size(); ++row)
        rowOfItem[std::size_t(order[row])] = int(row);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from)
        to.append(
            createIndex(rowOfItem[std::size_t(m_order[std::size_t(index.row())])], index.column()));
    // Replaced only now, since the loop above reads the old order to learn which item each index
    // stood on.
    m_order = order;
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TListViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int TListViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount();
}

QVariant TListViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const TListItem &row = m_items[std::size_t(m_order[std::size_t(index.row())])];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return row.Caption;
        // Column 1 shows SubItems[0]; a row with fewer texts than columns shows empty cells.
        return index.column() - 1 < row.SubItems.size() ? row.SubItems.at(index.column() - 1)
                                                        : QString();
    case Qt::DecorationRole:
        if (index.column() == 0 && m_images)
            return m_images->icon(row.ImageIndex);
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
