/*
 * Answers a screen reader's questions about one cell or column header from the live view and
 * model. The object keeps only a guarded view pointer, a row and a column, so it can outlast the
 * view or the row it stands for; text, rect and state therefore test isValid first. Its parent is
 * the list's own interface, through which a cell also finds its column's header.
 */
#include "tlistcellaccessible.h"

#include "tlistview.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QWindow>

TListCellAccessible::TListCellAccessible(TListView *view, int row, int column)
    : m_view(view)
    , m_row(row)
    , m_column(column)
{
}

bool TListCellAccessible::isValid() const
{
    // The guarded pointer turns null when the view is deleted.
    if (!m_view)
        return false;
    const QAbstractItemModel *model = m_view->model();
    // A header's row of -1 passes the row test even when the list is empty.
    return m_column >= 0 && m_column < model->columnCount() && m_row < model->rowCount();
}

QWindow *TListCellAccessible::window() const
{
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface *TListCellAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(m_view.data());
}

QString TListCellAccessible::text(QAccessible::Text type) const
{
    if (!isValid() || type != QAccessible::Name)
        return QString();
    const QAbstractItemModel *model = m_view->model();
    if (isHeader())
        return model->headerData(m_column, Qt::Horizontal).toString();
    return model->index(m_row, m_column).data().toString();
}

QRect TListCellAccessible::rect() const
{
    if (!isValid())
        return QRect();
    if (isHeader()) {
        const QHeaderView *header = m_view->header();
        // The position already allows for sideways scrolling: a section starting at 120 in a
        // header scrolled by 50 is at 70.
        const QRect section(header->sectionViewportPosition(m_column), 0,
            header->sectionSize(m_column), header->height());
        return QRect(header->viewport()->mapToGlobal(section.topLeft()), section.size());
    }
    const QRect cell = m_view->visualRect(m_view->model()->index(m_row, m_column));
    return QRect(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

QAccessible::Role TListCellAccessible::role() const
{
    return isHeader() ? QAccessible::ColumnHeader : QAccessible::Cell;
}

QAccessible::State TListCellAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    // Scrolled out of the list's sight, or the list not shown.
    const QWidget *area = isHeader() ? m_view->header()->viewport() : m_view->viewport();
    const QRect at = rect();
    // rect() is in screen coordinates, so it is mapped back to the area before the overlap test;
    // one visible pixel is enough.
    if (!area->isVisible()
        || !area->rect().intersects(QRect(area->mapFromGlobal(at.topLeft()), at.size())))
        state.invisible = state.offscreen = true;
    if (isHeader())
        return state;
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    const QModelIndex current = m_view->currentIndex();
    // The view moves its current index to column 0, so the focus settles on the caption's cell.
    state.focused = m_view->hasFocus() && current.row() == m_row && current.column() == m_column;
    return state;
}

void *TListCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableCellInterface && !isHeader())
        return static_cast<QAccessibleTableCellInterface *>(this);
    return nullptr;
}

bool TListCellAccessible::isSelected() const
{
    // Selection goes by whole rows, so each cell of a selected row reports it.
    return isValid() && !isHeader() && m_view->isItemSelected(m_row);
}

QList<QAccessibleInterface *> TListCellAccessible::columnHeaderCells() const
{
    QAccessibleInterface *list = parent();
    QAccessibleTableInterface *table = list ? list->tableInterface() : nullptr;
    if (!table)
        return {};
    // The headers are the list interface's first children: column 2's header is child 2.
    return {list->child(m_column)};
}
