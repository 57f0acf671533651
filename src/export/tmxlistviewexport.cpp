/*
 * Feeds the export engine from a list model, walking the rows through the shared CurrentRow, which
 * is reset here but not advanced. HasSource has to answer true before the list is asked for
 * anything, since the other list calls go straight through ListView.
 */
#include "tmxlistviewexport.h"

#include "prefetchrowsahead.h"
#include "tlistviewmodel.h"

#include <algorithm>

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
    PrefetchRowsAhead(*ListView, CurrentRow);
    const TListRow &row = ListView->row(CurrentRow);
    // A row with 3 texts in a list of 4 columns gives 3 values, which is how the engine learns
    // that a text is missing.
    const int texts = std::min(ListView->columnCount(), TListViewModel::textCount(row));
    TmxValues values;
    for (int column = 0; column < texts; ++column)
        values.append(ListView->text(row, column, m_joinedCaption));
    return values;
}

int TmxListViewExport::GetRowCount()
{
    // Counting also rewinds, so a call in the middle of a run would restart it at row 0.
    First();
    return ListView->count();
}
