#pragma once

#include "tlistviewmodel.h"

#include <QTableView>

// A report-style file list: fixed columns, rows kept in Caption order, whole-row selection,
// no editing and no sorting by header click. Its rows are its model, Items, which every
// reader takes them from.
//
// It moves by rows, as the folder tree does, never by cells: the current index is always in
// the name column, whatever column was clicked, so that typing finds names from anywhere and
// a screen reader hears the file's name first; Left and Right scroll sideways. The focus is
// drawn around the whole row.
//
// A table view, not a tree view: a tree view lays out every row again whenever rows come, 40
// bytes a row, and on a million rows its layout and first paint took several times a table
// view's, in one round of events where a table view takes two (bench_scan's longest pause at
// the end of a listing of a million files).
class TListView : public QTableView
{
    Q_OBJECT
public:
    explicit TListView(QWidget *parent = nullptr);

    // The rows, in Caption order, with the column table and the small icons.
    TListViewModel *Items() const { return m_items; }

    // Appends a column to the table, its header that wide.
    void addColumn(const TListColumn &column);
    // The column headers.
    QHeaderView *header() const { return horizontalHeader(); }
    bool isItemSelected(int index) const;
    // Removes every row.
    void clear();

    // Suspends and resumes redrawing, so a long fill is drawn once at its end; rows added in
    // between reach the view in one block when it resumes.
    void beginUpdate();
    void endUpdate();
    // Repaints the rows as they are.
    void refresh();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(
        const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    // The row's band across every column, in viewport coordinates.
    QRect rowRect(int row) const;
    void updateRow(int row);
    void setUpRowHeader();
    void renewRowHeader();
    // A cell's place among the children of the list's accessible interface.
    int childIndex(const QModelIndex &index) const;

    TListViewModel *m_items;
    int m_updateDepth = 0;
};
