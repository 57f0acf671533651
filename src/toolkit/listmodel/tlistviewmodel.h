#pragma once

#include "tbackgroundrelease.h"
#include "tlistitem.h"
#include "tlistrows.h"
#include "trunmerger.h"

#include "tsortkeys.h"

#include <QAbstractTableModel>
#include <QVector>

#include <memory>
#include <vector>

class TImageList;

// The rows of a list in ascending Caption order under the locale's collation (rows of a walk of
// folders, folder by folder); rows that compare equal stand in the order of their name bytes.
// It is the list for every reader: the scan fills it, the exports and the report read it, a
// TListView shows it, and a command without a window runs over it alike. The readers that
// publish (count, row, item) are not const: they give the view the rows it lacks first.
//
// Added rows wait in sorted runs that are merged as they grow (like a binary counter), so a
// fill of n rows costs O(n log n) comparisons (a sorting model, or QSortFilterProxyModel,
// sorts again for every row added: O(n² log n) for a fill); they are published to the view in one
// block when a reader asks for the rows or when the fill ends. A long fill may bring its rows in
// sorted runs, with their keys, and their whole order at its end, all made elsewhere: rows
// held back are then merged only when a reader asks for them before that.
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
    void addItem(const TListItem &item, const QByteArray &fileName = QByteArray());
    // Adds rows with their keys (one per row, in the same order) and their sorted order (their
    // indices among themselves). The block's texts are taken; it keeps its other buffers, for
    // its maker to free.
    void addSortedRows(
        TListRowBlock &rows, const TSortKeys::Taken &keys, const std::vector<int> &order);
    // Takes the order of every row as it stands, made elsewhere from the keys given with the
    // rows (indices in the order the rows were added), where no row is published yet; false
    // when it does not fit the rows, which are then merged here.
    bool adoptOrder(std::vector<int> order);
    // The number of rows, those just added included.
    int count();
    // The row at that place in the order. Inline, and without a call where every row is
    // published already: a pass over all the rows asks for each of them three times.
    const TListRow &row(int index)
    {
        if (!m_pending.empty() || m_shown < m_order.size())
            publish();
        return m_rows.at(m_order.at(std::size_t(index)));
    }
    // A copy of the row at that place in the order.
    TListItem item(int index);
    // A row's text in a column (the caption in the first, after its folder's path where the
    // row is of a subfolder: joined then holds it); empty where it has none. Every reader of
    // the rows (the view, the writers, the report, a screen reader) takes the texts here.
    QAnyStringView text(const TListRow &row, int column, QString &joined) const
    {
        return m_rows.text(row, column, joined);
    }
    // The path from the listed folder of a walk's folder, as shown, "/" after it: the captions
    // of its rows, given next, are shown after it.
    void setFolderPath(quint32 folder, const QString &path) { m_rows.setFolderPath(folder, path); }
    static int textCount(const TListRow &row) { return TListRows::textCount(row); }
    // Removes every row; their blocks are freed on a thread of their own.
    void clear();
    // The widest text of a column over every row, by TextWidth.
    int widestText(int column) const { return m_rows.widestText(column); }

    // While publication is held, added rows reach the view only when a reader asks for them
    // or the hold ends; otherwise they reach it at the next round of events.
    void holdPublication();
    void releasePublication();
    // Gives the view every row added so far, in order.
    void publish();
    // Gives the view at most that many more of the rows added so far, in order, where they
    // stand in one sorted run and none is published yet (rows whose order was adopted);
    // otherwise every row. True once the view has them all.
    bool publishSome(int most);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void addRun(std::size_t length);
    void mergeRunsOfLikeLength();
    void mergeLastRuns();
    void mergeAllRuns();
    void queuePublication();
    void reorderPublished(std::size_t oldCount);
    void showUpTo(std::size_t count);

    QVector<TListColumn> m_columns;
    TListRows m_rows; // in the order they were added; never moved
    std::vector<int> m_order; // the published rows, as indices into m_rows
    std::vector<int> m_pending; // rows not yet published: sorted runs side by side
    std::vector<std::size_t> m_runStarts; // where each run begins, the runs of falling length
    std::vector<int> m_scratch; // the first of two runs being merged
    TSortKeys m_keys; // by index into m_rows
    TRunMerger<TSortKeys> m_merger {m_keys};
    TBackgroundRelease m_release; // of the rows cleared
    std::size_t m_shown = 0; // the rows of m_order the view has; all but while publishing some
    TImageList *m_images = nullptr;
    int m_holds = 0;
    bool m_publishQueued = false;
};
