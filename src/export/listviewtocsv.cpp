#include "listviewtocsv.h"

#include "prefetchrowsahead.h"
#include "tlistviewmodel.h"
#include "utf8cells.h"
#include "writerowsinblocks.h"

namespace {

const QByteArray Head = QByteArrayLiteral("\xef\xbb\xbf"
                                          "Nom;Taille (octets);Type;Date de modification\r\n");

// A spreadsheet computes a field that begins with one of these: OWASP's rule against formula
// injection quotes it and puts "'" before it, so that the cell shows a name and computes nothing.
bool StartsAFormula(QByteArrayView field)
{
    return !field.isEmpty() && QByteArrayView("=+-@\t\r").contains(field.front());
}

bool NeedsQuotes(QByteArrayView field)
{
    for (const char c : field) {
        if (c == ';' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

// Appends a text field, quoted where it holds the separator, a quote or a line end; its quotes
// are then doubled. The characters looked for are ASCII, never part of a UTF-8 sequence.
void AppendField(QByteArray &line, QByteArrayView field)
{
    const bool formula = StartsAFormula(field);
    if (!formula && !NeedsQuotes(field)) {
        line += field;
        return;
    }
    line += formula ? "\"'" : "\"";
    for (const char c : field) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

void AppendRow(QByteArray &block, TListViewModel &list, int index, QByteArray &cell)
{
    PrefetchRowsAhead(list, index);
    const TListRow &row = list.row(index);
    AppendField(block, CellUtf8(list, row, NameColumn, cell));
    block += ';';
    block += QByteArray::number(row.size);
    block += ';';
    AppendField(block, CellUtf8(list, row, TypeColumn, cell));
    block += ';';
    AppendField(block, CellUtf8(list, row, DateColumn, cell));
    block += "\r\n";
}

} // namespace

bool WriteCSV(TListViewModel &list, const TContentSink &sink)
{
    QByteArray cell;
    return WriteRowsInBlocks(
        list, Head,
        [&list, &cell](QByteArray &block, int index) { AppendRow(block, list, index, cell); }, {},
        sink);
}

TContentProducer CSVProducer(TListViewModel &list)
{
    return [&list](const TContentSink &sink) { return WriteCSV(list, sink); };
}
