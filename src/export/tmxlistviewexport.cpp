#include "tmxlistviewexport.h"

#include "tlistviewmodel.h"

#include <algorithm>

namespace {

// Asks for every cache line an object spans: rows and texts seldom start on a line's start.
void PrefetchSpan(const void *start, std::size_t bytes)
{
    const char *first = static_cast<const char *>(start);
    __builtin_prefetch(first);
    __builtin_prefetch(first + bytes - 1);
}

// Rows are read in the list's order, which is not the order they lie in memory: each row and
// its texts would be a cache miss. Asking for the rows ahead and then for their texts lets
// those misses overlap.
void PrefetchAhead(TListViewModel &list, int row)
{
    const int count = list.count();
    if (row + 16 < count)
        PrefetchSpan(&list.row(row + 16), sizeof(TListRow));
    if (row + 8 < count) {
        const TListRow &ahead = list.row(row + 8);
        PrefetchSpan(ahead.texts, std::size_t(ahead.ownBytes()) + 1);
    }
}

} // namespace

TmxListViewExport::TmxListViewExport(QObject *parent)
    : TmxCustomExport(parent)
{
}

void TmxListViewExport::First()
{
    CurrentRow = 0;
}

bool TmxListViewExport::HasSource() const
{
    return !ListView.isNull();
}

bool TmxListViewExport::Eof() const
{
    return CurrentRow >= ListView->count();
}

bool TmxListViewExport::IsColumnVisible(int) const
{
    return true;
}

bool TmxListViewExport::IsRowSelected(int row) const
{
    return Selection && Selection->isRowSelected(row, QModelIndex());
}

int TmxListViewExport::GetMaxTextLength(int column) const
{
    return column < ListView->columnCount() ? ListView->widestText(column) : 0;
}

QString TmxListViewExport::GetColumnCaption(int column) const
{
    return column < ListView->columnCount() ? ListView->column(column).Caption : QString();
}

int TmxListViewExport::GetColumnCount() const
{
    return ListView->columnCount();
}

TmxValues TmxListViewExport::GetRowValues() const
{
    PrefetchAhead(*ListView, CurrentRow);
    const TListRow &row = ListView->row(CurrentRow);
    const int texts = std::min(ListView->columnCount(), TListViewModel::textCount(row));
    TmxValues values;
    for (int column = 0; column < texts; ++column)
        values.append(ListView->text(row, column));
    return values;
}

int TmxListViewExport::GetRowCount()
{
    First();
    return ListView->count();
}
