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
    , m_model(new TListViewModel(this))
{
    setModel(m_model);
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
    m_model->addColumn(column);
    header()->resizeSection(m_model->columnCount() - 1, column.Width);
}

int TListView::columnCount() const
{
    return m_model->columnCount();
}

const TListColumn &TListView::column(int index) const
{
    return m_model->column(index);
}

void TListView::setSmallImages(TImageList *images)
{
    m_model->setSmallImages(images);
}

TImageList *TListView::smallImages() const
{
    return m_model->smallImages();
}

void TListView::addItem(TListItem item, const QByteArray &fileName)
{
    m_model->addItem(std::move(item), fileName);
}

void TListView::addSortedRows(
    TListRowBlock &rows, const TSortKeys::Taken &keys, const std::vector<int> &order)
{
    m_model->addSortedRows(rows, keys, order);
}

void TListView::setSharedText(TListRowBlock &block, int row, int column, const QString &text)
{
    m_model->setSharedText(block, row, column, text);
}

bool TListView::adoptOrder(std::vector<int> order)
{
    return m_model->adoptOrder(std::move(order));
}

int TListView::count() const
{
    return m_model->count();
}

int TListView::widestText(int column) const
{
    return m_model->widestText(column);
}

TListItem TListView::item(int index) const
{
    return m_model->item(index);
}

const TListRow &TListView::row(int index) const
{
    return m_model->row(index);
}

QAnyStringView TListView::text(const TListRow &row, int column) const
{
    return m_model->text(row, column);
}

int TListView::textCount(const TListRow &row)
{
    return TListViewModel::textCount(row);
}

bool TListView::isItemSelected(int index) const
{
    return selectionModel()->isRowSelected(index, QModelIndex());
}

void TListView::clear()
{
    m_model->clear();
}

void TListView::beginUpdate()
{
    if (m_updateDepth++ == 0) {
        setUpdatesEnabled(false);
        m_model->holdPublication();
    }
}

void TListView::endUpdate()
{
    if (m_updateDepth > 0 && --m_updateDepth == 0) {
        m_model->releasePublication();
        setUpdatesEnabled(true);
    }
}

bool TListView::publishRows(int most)
{
    return m_model->publishSome(most);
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
