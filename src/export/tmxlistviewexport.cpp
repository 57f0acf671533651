#include "tmxlistviewexport.h"

#include "textwidth.h"
#include "tlistview.h"

#include <algorithm>

namespace {

// The text of one cell; nullptr where the row has no text for that column.
const QString *Cell(const TListItem &row, int column)
{
    if (column == 0)
        return &row.Caption;
    return column - 1 < row.SubItems.size() ? &row.SubItems.at(column - 1) : nullptr;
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
    return ListView->isItemSelected(row);
}

int TmxListViewExport::GetMaxTextLength(int column) const
{
    if (column >= ListView->columnCount())
        return 0;
    int longest = 0;
    for (int row = 0; row < ListView->count(); ++row) {
        if (const QString *text = Cell(ListView->item(row), column))
            longest = std::max(longest, TextWidth(*text));
    }
    return longest;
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
    const TListItem &row = ListView->item(CurrentRow);
    TmxValues values;
    for (int column = 0; column < ListView->columnCount(); ++column) {
        const QString *text = Cell(row, column);
        if (!text)
            break;
        values << *text;
    }
    return values;
}

int TmxListViewExport::GetRowCount()
{
    First();
    return ListView->count();
}
