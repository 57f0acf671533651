#pragma once

#include "tlistitem.h"
#include "tlistrowblock.h"
#include "tsortkeys.h"

#include <QTableView>

#include <vector>

class TImageList;
class TListViewModel;

// A report-style file list: fixed columns, rows kept in Caption order, whole-row selection,
// no editing and no sorting by header click.
//
// A table view, not a tree view: a tree view lays out every row again whenever rows come, 40
// bytes a row, and on a million rows its layout and first paint took 41-52 ms in one round of
// events where a table view takes 12-13 ms for the rows' arrival and 4-5 ms for the paint, in
// two (the same view class alone, offscreen); bench_scan's longest pause at the end of a
// listing of a million files then fell from 95 ms to about 20.
class TListView : public QTableView
{
    Q_OBJECT
public:
    explicit TListView(QWidget *parent = nullptr);

    void addColumn(const TListColumn &column);
    // The column headers.
    QHeaderView *header() const { return horizontalHeader(); }
    int columnCount() const;
    const TListColumn &column(int index) const;

    void setSmallImages(TImageList *images);
    TImageList *smallImages() const;

    // Adds a row at its place in the Caption order; readers see it at once. A file's name
    // bytes, given where the Caption cannot spell them, order rows whose Captions compare equal.
    void addItem(TListItem item, const QByteArray &fileName = QByteArray());
    // Adds rows with their collation keys and their order among themselves, made on another
    // thread; while redrawing is suspended they are merged with the others only when a reader
    // asks.
    // The block's texts are taken; it keeps its other buffers, for its maker to free.
    void addSortedRows(
        TListRowBlock &rows, const TSortKeys::Taken &keys, const std::vector<int> &order);
    // Sets a cell of a block's row, one that holds an empty text, to a text that many rows
    // show (a type name), which the list then keeps once.
    void setSharedText(TListRowBlock &block, int row, int column, const QString &text);
    // Takes the order of all the rows, made on another thread from the keys given with them;
    // false when it does not fit the rows (some were cleared meanwhile).
    bool adoptOrder(std::vector<int> order);
    // The number of rows, those added during a suspended redraw included.
    int count() const;
    // A copy of the row at that place in the Caption order.
    TListItem item(int index) const;
    // The row at that place in the Caption order, as the list keeps it, and its texts: a pass
    // over many rows reads them without copies. Good until the rows change.
    const TListRow &row(int index) const;
    QAnyStringView text(const TListRow &row, int column) const;
    // The number of a row's texts, its caption included.
    static int textCount(const TListRow &row);
    // The widest text of a column over every row, in the columns of a monospace font
    // (TextWidth): known as the rows come, so that no pass over them asks it.
    int widestText(int column) const;
    bool isItemSelected(int index) const;
    void clear();

    // Suspends and resumes redrawing, so a long fill is drawn once at its end; rows added in
    // between reach the view in one block when it resumes.
    void beginUpdate();
    void endUpdate();
    // Gives the view at most that many more of the rows added so far while its redrawing stays
    // suspended, where their order was adopted, so that their arrival comes over rounds of
    // events of its own before their first paint; true once the view has them all.
    bool publishRows(int most);
    // Repaints the rows as they are.
    void refresh();

protected:
    bool event(QEvent *event) override;

private:
    TListViewModel *m_model;
    int m_updateDepth = 0;
};
