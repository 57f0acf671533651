#include "tlistview.h"

#include "focusframe.h"
#include "tlistviewaccessible.h"
#include "tlistviewmodel.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

namespace {

// Room above and below a row's text, as the tree view gives it.
constexpr int RowMargin = 4;
// Room kept after a right-aligned cell's text, on top of the style's own margin: the style
// keeps 3 pixels on each side, which put a size 2 to 6 pixels from the type beside it; report
// lists keep about a character's width between a right-aligned column and the next.
constexpr int RightAlignedPadding = 6;

// Draws the cells with no focus of their own (the view draws it around the row), and keeps
// room after right-aligned texts.
class TListRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        cell.state &= ~QStyle::State_HasFocus;
        QStyle *style = cell.widget ? cell.widget->style() : QApplication::style();
        if (cell.displayAlignment & Qt::AlignRight) {
            // The background to the cell's edge, the text short of it.
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, cell.widget);
            cell.rect.adjust(0, 0, -RightAlignedPadding, 0);
        }
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    }
};

// Report lists draw an empty section after the last column, to the list's edge, where a
// header view leaves the window's colour.
class TListHeader : public QHeaderView
{
public:
    explicit TListHeader(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QHeaderView::paintEvent(event);
        const int end = length() - offset();
        if (end >= viewport()->width())
            return;
        QPainter painter(viewport());
        QStyleOptionHeader section;
        initStyleOption(&section);
        section.rect = QRect(end, 0, viewport()->width() - end, viewport()->height());
        section.position = QStyleOptionHeader::End;
        style()->drawControl(QStyle::CE_HeaderSection, &section, &painter, this);
    }
};

} // namespace

TListView::TListView(QWidget *parent)
    : QTableView(parent)
    , m_items(new TListViewModel(this))
{
    setModel(m_items);
    setItemDelegate(new TListRowDelegate(this));
    setHorizontalHeader(new TListHeader(this));
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the next control, as from the tree, instead of going cell to cell.
    setTabKeyNavigation(false);
    setSortingEnabled(false);
    setIconSize(QSize(16, 16));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUpRowHeader();
    // An emptied list gets a row header of its own (see renewRowHeader).
    connect(m_items, &QAbstractItemModel::modelReset, this, &TListView::renewRowHeader);
    header()->setHighlightSections(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
}

// Rows as a report list draws them: no row headers, one height for all, the text's and the
// icon's.
void TListView::setUpRowHeader()
{
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(
        std::max(fontMetrics().height(), iconSize().height()) + RowMargin);
}

// The row header, hidden as it is, kept the room of every row it had had once the list was
// emptied, and the next listing's rows did not reuse it: a new one, the old one deleted
// (bench_scan --tree's bytes a row, taken over two listings in a row).
void TListView::renewRowHeader()
{
    if (m_items->rowCount() > 0)
        return;
    setVerticalHeader(new QHeaderView(Qt::Vertical, this));
    setUpRowHeader();
}

void TListView::addColumn(const TListColumn &column)
{
    m_items->addColumn(column);
    header()->resizeSection(m_items->columnCount() - 1, column.Width);
}

bool TListView::isItemSelected(int index) const
{
    return selectionModel()->isRowSelected(index, QModelIndex());
}

void TListView::clear()
{
    m_items->clear();
}

void TListView::beginUpdate()
{
    if (m_updateDepth++ == 0) {
        setUpdatesEnabled(false);
        m_items->holdPublication();
    }
}

void TListView::endUpdate()
{
    if (m_updateDepth > 0 && --m_updateDepth == 0) {
        m_items->releasePublication();
        setUpdatesEnabled(true);
    }
}

void TListView::refresh()
{
    viewport()->repaint();
}

bool TListView::event(QEvent *event)
{
    const bool handled = QTableView::event(event);
    DrawViewFocusFrame(this, event);
    return handled;
}

void TListView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid())
        return;
    // The text colour: dark on the white rows (21:1 with the default palette) and on the
    // selected row's highlight (5.8:1), where the highlight colour itself would not show.
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Active, QPalette::Text));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rowRect(current.row()).adjusted(0, 0, -1, -1));
}

void TListView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    updateRow(currentIndex().row());
}

void TListView::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    updateRow(currentIndex().row());
}

QModelIndex TListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const int rows = m_items->rowCount();
    switch (action) {
    case MoveLeft:
    case MoveRight:
        // Sideways the rows stay, and the columns scroll into sight.
        horizontalScrollBar()->triggerAction(action == MoveLeft
                ? QAbstractSlider::SliderSingleStepSub
                : QAbstractSlider::SliderSingleStepAdd);
        return currentIndex();
    case MoveHome:
        return m_items->index(0, 0);
    case MoveEnd:
        return m_items->index(rows - 1, 0);
    default: {
        const QModelIndex moved = QTableView::moveCursor(action, modifiers);
        return moved.isValid() ? moved.siblingAtColumn(0) : moved;
    }
    }
}

void TListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    updateRow(previous.row());
    if (current.isValid() && current.column() != 0) {
        // A click on another column lands on the row's name; this comes back through here.
        selectionModel()->setCurrentIndex(
            current.siblingAtColumn(0), QItemSelectionModel::NoUpdate);
        return;
    }
    // Past the table view's own, which tells screen readers of a cell by Qt's own child
    // numbering, row headers included; the list's interface numbers them otherwise.
    QAbstractItemView::currentChanged(current, previous);
    updateRow(current.row());
    if (QAccessible::isActive() && current.isValid()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(childIndex(current));
        QAccessible::updateAccessibility(&event);
    }
}

void TListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive())
        return;
    const std::pair<const QItemSelection &, QAccessible::Event> changes[]
        = {{selected, QAccessible::SelectionAdd}, {deselected, QAccessible::SelectionRemove}};
    for (const auto &[cells, kind] : changes) {
        const QModelIndex first = cells.indexes().value(0);
        if (!first.isValid())
            continue;
        QAccessibleEvent event(this, kind);
        event.setChild(childIndex(first));
        QAccessible::updateAccessibility(&event);
    }
}

int TListView::childIndex(const QModelIndex &index) const
{
    return TListViewAccessible::ChildIndex(index.row(), index.column(), m_items->columnCount());
}

QRect TListView::rowRect(int row) const
{
    const int last = m_items->columnCount() - 1;
    const int left = columnViewportPosition(0);
    const int right = columnViewportPosition(last) + columnWidth(last);
    return QRect(left, rowViewportPosition(row), right - left, rowHeight(row));
}

void TListView::updateRow(int row)
{
    if (row >= 0)
        viewport()->update(rowRect(row));
}
