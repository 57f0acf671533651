#pragma once

#include "tlistitem.h"

#include "tsortkeys.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QVector>

#include <deque>
#include <vector>

class TImageList;

// The rows of a TListView in ascending Caption order under the locale's collation; rows that
// compare equal stand in the order of their name bytes.
//
// Added rows wait in sorted runs that are merged as they grow (like a binary counter), so a
// fill of n rows costs O(n log n) comparisons; they are published to the view in one block
// when a reader asks for the rows or when the fill ends.
class TListViewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TListViewModel(QObject *parent = nullptr);

    // Appends a column to the header.
    void addColumn(const TListColumn &column);
    int columnCount() const { return int(m_columns.size()); }
    const TListColumn &column(int index) const { return m_columns.at(index); }

    void setSmallImages(TImageList *images) { m_images = images; }
    TImageList *smallImages() const { return m_images; }

    // Adds a row; it stands at its place in the order for every reader from now on. The file
    // name's bytes, given where the Caption cannot give them back (bytes that are not UTF-8,
    // control characters shown as "?"), order rows whose Captions compare equal.
    void addItem(TListItem item, const QByteArray &fileName = QByteArray());
    // The number of rows, those just added included.
    int count();
    // The row at that place in the order.
    const TListItem &item(int index);
    // Removes every row.
    void clear();
    // Visits every row in the order the rows were added, which is the order their texts lie
    // in memory: a pass that needs no order (a column's widest text) reads it far faster.
    template<typename Visit>
    void forEachItem(Visit visit) const
    {
        for (const TListItem &row : m_items)
            visit(row);
    }

    // While publication is held, added rows reach the view only when a reader asks for them
    // or the hold ends; otherwise they reach it at the next round of events.
    void holdPublication();
    void releasePublication();
    // Gives the view every row added so far, in order.
    void publish();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool before(int a, int b) const;
    QByteArray nameBytes(int index) const;
    void mergeAdjacent(std::vector<int> &rows, std::size_t first, std::size_t middle);
    void mergeLastRuns();
    void reorderPublished(std::size_t oldCount);

    QVector<TListColumn> m_columns;
    std::deque<TListItem> m_items; // in the order they were added; never moved
    std::vector<int> m_order; // the published rows, as indices into m_items
    std::vector<int> m_pending; // rows not yet published: sorted runs side by side
    std::vector<std::size_t> m_runStarts; // where each run begins, the runs of falling length
    std::vector<int> m_scratch; // the first of two runs being merged
    TSortKeys m_keys; // by index into m_items
    QHash<int, QByteArray> m_fileNames; // the few names their Captions do not spell
    TImageList *m_images = nullptr;
    int m_holds = 0;
    bool m_publishQueued = false;
};
