#include "listviewtomarkdown.h"

#include "prefetchrowsahead.h"
#include "tlistviewmodel.h"
#include "utf8cells.h"
#include "writerowsinblocks.h"

#include <algorithm>

namespace {

bool IsAsciiPunctuation(char c)
{
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`')
        || (c >= '{' && c <= '~');
}

bool IsControl(char c)
{
    return uchar(c) < 0x20 || c == 0x7f;
}

// Appends a cell's text, which a reader gives back as it is. Beside the escaped punctuation, a
// control character (a line end would end the row) and the blanks at the cell's ends (which the
// table trims) are written as character references. The characters looked for are ASCII, never
// part of a UTF-8 sequence.
void AppendCell(QByteArray &line, QByteArrayView text)
{
    const qsizetype first
        = std::find_if(text.begin(), text.end(), [](char c) { return c != ' '; }) - text.begin();
    qsizetype end = text.size();
    while (end > first && text.at(end - 1) == ' ')
        --end;
    line += "| ";
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char c = text.at(at);
        if (c == ' ' && (at < first || at >= end)) {
            line += "&#32;";
        } else if (IsControl(c)) {
            line += "&#" + QByteArray::number(uchar(c)) + ';';
        } else {
            if (IsAsciiPunctuation(c))
                line += '\\';
            line += c;
        }
    }
    line += ' ';
}

QByteArray Head(const TListViewModel &list)
{
    QByteArray head;
    QByteArray caption;
    for (int column = 0; column < list.columnCount(); ++column) {
        caption.resize(0);
        AppendUtf8(caption, list.column(column).Caption);
        AppendCell(head, caption);
    }
    head += "|\n";
    for (int column = 0; column < list.columnCount(); ++column)
        head += list.column(column).Alignment & Qt::AlignRight ? "| ---: " : "| --- ";
    head += "|\n";
    return head;
}

void AppendRow(QByteArray &block, TListViewModel &list, int index, QByteArray &cell)
{
    PrefetchRowsAhead(list, index);
    const TListRow &row = list.row(index);
    for (int column = 0; column < list.columnCount(); ++column)
        AppendCell(block, CellUtf8(list, row, column, cell));
    block += "|\n";
}

} // namespace

bool WriteMarkdown(TListViewModel &list, const TContentSink &sink)
{
    QByteArray cell;
    return WriteRowsInBlocks(
        list, Head(list),
        [&list, &cell](QByteArray &block, int index) { AppendRow(block, list, index, cell); }, {},
        sink);
}

TContentProducer MarkdownProducer(TListViewModel &list)
{
    return [&list](const TContentSink &sink) { return WriteMarkdown(list, sink); };
}
