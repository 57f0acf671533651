/*
 * Presents the file list to assistive technology as a flat table: header cells first, then the
 * rows' cells from left to right. Qt asks the factory for the interface; lookups by position,
 * focus or row and column are turned into one child index and meet in child(), which makes a cell
 * on first request and reuses it through m_cells. Counts, header texts and selection are read from
 * the view and its model at each call. Since a cell is cached under its index, the cache must be
 * emptied whenever rows change.
 */
#include "tlistviewaccessible.h"

#include "tlistcellaccessible.h"
#include "tlistview.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>
#include <utility>

TListViewAccessible::TListViewAccessible(TListView *view)
    : QAccessibleWidget(view, QAccessible::Table)
{
}

TListViewAccessible::~TListViewAccessible()
{
    forgetCells();
}

// Null for another class name leaves the object to Qt's other factories.
QAccessibleInterface *TListViewAccessible::create(const QString &className, QObject *object)
{
    if (className == QLatin1String(TListView::staticMetaObject.className()))
        return new TListViewAccessible(static_cast<TListView *>(object));
    return nullptr;
}

TListView *TListViewAccessible::view() const
{
    return static_cast<TListView *>(object());
}

// Row -1 is the header, hence the added 1. With 4 columns, the header of column 2 is 2 and row 0,
// column 1 is (0 + 1) * 4 + 1 = 5.
int TListViewAccessible::ChildIndex(int row, int column, int columns)
{
    return (row + 1) * columns + column;
}

void *TListViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast adjusts the pointer to the second base class; a bare this would lose its type in
    // the void pointer and point at the wrong base.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int TListViewAccessible::childCount() const
{
    return (rowCount() + 1) * columnCount();
}

QAccessibleInterface *TListViewAccessible::child(int index) const
{
    const int columns = columnCount();
    if (index < 0 || index >= childCount() || columns == 0)
        return nullptr;
    // An index not yet cached gives id 0, and an id Qt no longer knows gives null; both fall
    // through to a new cell that replaces the entry.
    if (const QAccessible::Id id = m_cells.value(index)) {
        if (QAccessibleInterface *known = QAccessible::accessibleInterface(id))
            return known;
    }
    // Undoes ChildIndex: with 4 columns, index 6 is row 6 / 4 - 1 = 0, column 6 % 4 = 2.
    auto *cell = new TListCellAccessible(view(), index / columns - 1, index % columns);
    m_cells.insert(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

int TListViewAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *cell = dynamic_cast<const TListCellAccessible *>(child);
    // A cell of another list has row and column numbers too, so its parent is compared before they
    // are used.
    if (!cell || !cell->isValid() || cell->parent() != this)
        return -1;
    return childIndex(cell->row(), cell->column());
}

QAccessibleInterface *TListViewAccessible::childAt(int x, int y) const
{
    const TListView *list = view();
    // The header has a viewport of its own, so the screen point is mapped separately for it and
    // for the rows.
    const QPoint inHeader = list->header()->viewport()->mapFromGlobal(QPoint(x, y));
    if (list->header()->viewport()->rect().contains(inHeader)) {
        const int column = list->header()->logicalIndexAt(inHeader);
        return column < 0 ? nullptr : child(childIndex(-1, column));
    }
    const QModelIndex index = list->indexAt(list->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(childIndex(index.row(), index.column())) : nullptr;
}

QAccessibleInterface *TListViewAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    if (!view()->hasFocus() || !current.isValid())
        return nullptr;
    return child(childIndex(current.row(), current.column()));
}

QAccessibleInterface *TListViewAccessible::cellAt(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return child(childIndex(row, column));
}

int TListViewAccessible::selectedCellCount() const
{
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface *> TListViewAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    for (const int row : selectedRows()) {
        for (int column = 0; column < columnCount(); ++column)
            cells.append(cellAt(row, column));
    }
    return cells;
}

QString TListViewAccessible::columnDescription(int column) const
{
    return view()->model()->headerData(column, Qt::Horizontal).toString();
}

int TListViewAccessible::columnCount() const
{
    return view()->model()->columnCount();
}

int TListViewAccessible::rowCount() const
{
    return view()->model()->rowCount();
}

int TListViewAccessible::selectedRowCount() const
{
    return int(selectedRows().size());
}

QList<int> TListViewAccessible::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : view()->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model promises no order, so the rows are sorted into ascending order here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool TListViewAccessible::isRowSelected(int row) const
{
    return view()->isItemSelected(row);
}

bool TListViewAccessible::selectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    view()->selectRow(row);
    return true;
}

bool TListViewAccessible::unselectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // The Rows flag widens the index in column 0 to the whole row, keeping selection by entire
    // rows.
    view()->selectionModel()->select(
        view()->model()->index(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

void TListViewAccessible::modelChange(QAccessibleTableModelChangeEvent *)
{
    // The rows moved or went: a cell's index no longer names the same file.
    forgetCells();
}

void TListViewAccessible::forgetCells()
{
    // The member is emptied before the first deletion, so no lookup meanwhile can find an id being
    // deleted.
    const QHash<int, QAccessible::Id> cells = std::exchange(m_cells, {});
    for (const QAccessible::Id id : cells)
        QAccessible::deleteAccessibleInterface(id);
}
