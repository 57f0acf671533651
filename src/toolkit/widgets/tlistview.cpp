#include "tlistview.h"

#include "focusframe.h"
#include "tlistviewmodel.h"

#include <QHeaderView>

#include <algorithm>

namespace {

// Room above and below a row's text, as the tree view gives it.
constexpr int RowMargin = 4;

} // namespace

TListView::TListView(QWidget *parent)
    : QTableView(parent)
    , m_items(new TListViewModel(this))
{
    setModel(m_items);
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
    // Rows as a report list draws them: no row headers, one height for all, the text's and
    // the icon's.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(
        std::max(fontMetrics().height(), iconSize().height()) + RowMargin);
    header()->setHighlightSections(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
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
