#include "listviewtohtml.h"

#include "prefetchrowsahead.h"
#include "savecontent.h"
#include "savewholefile.h"
#include "tlistviewmodel.h"
#include "writerowsinblocks.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {

const QByteArray LineEnd = QByteArrayLiteral("\r\n");

// Only these three are replaced: the list's texts are written as they are otherwise. They are
// ASCII, so they are replaced alike in the UTF-8 bytes.
bool IsReplaced(char c)
{
    return c == '&' || c == '<' || c == '>';
}

// The most bytes a text's character (a Latin-1 or UTF-8 byte, a UTF-16 unit) takes escaped in
// UTF-8: "&amp;".
constexpr qsizetype MostEscapedBytes = 5;
// The most bytes a row's tags take: "<tr>\r\n<td>", "</td>\r\n" and "</tr>", and "<td>-</td>"
// for each further column.
constexpr qsizetype RowTagBytes = 22;
constexpr qsizetype CellTagBytes = 10;

char *Put(char *out, QByteArrayView bytes)
{
    return std::copy(bytes.begin(), bytes.end(), out);
}

char *PutEscapedUtf8(char *out, QByteArrayView utf8)
{
    for (const char c : utf8) {
        if (!IsReplaced(c))
            *out++ = c;
        else
            out = Put(out, c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;");
    }
    return out;
}

// A list's texts come in Latin-1 where they can: those are written straight in UTF-8.
char *PutEscaped(char *out, QLatin1StringView text)
{
    for (const char c : text) {
        const uchar unit = uchar(c);
        if (unit >= 0x80) {
            *out++ = char(0xc0 | unit >> 6);
            *out++ = char(0x80 | (unit & 0x3f));
        } else {
            out = PutEscapedUtf8(out, QByteArrayView(&c, 1));
        }
    }
    return out;
}

char *PutEscaped(char *out, QUtf8StringView text)
{
    return PutEscapedUtf8(out, QByteArrayView(text.data(), text.size()));
}

char *PutEscaped(char *out, QStringView text)
{
    return PutEscapedUtf8(out, text.toUtf8());
}

char *PutEscaped(char *out, QAnyStringView text)
{
    return text.visit([out](auto view) { return PutEscaped(out, view); });
}

void AppendEscaped(QByteArray &page, QStringView text)
{
    const qsizetype at = page.size();
    page.resize(at + MostEscapedBytes * text.size());
    page.resize(PutEscaped(page.data() + at, text) - page.constData());
}

// A row is written straight into the page's room, counted from above first, rather than piece
// by piece: appending each tag and text took the page 2.4 times the .TXT's time on a million
// rows (bench_commands).
void AppendRow(QByteArray &page, TListViewModel &list, int index)
{
    PrefetchRowsAhead(list, index);
    const TListRow &row = list.row(index);
    const int texts = TListViewModel::textCount(row);
    const int columns = list.columnCount();
    QVarLengthArray<QAnyStringView, 8> cells;
    QString joined;
    qsizetype room = RowTagBytes + CellTagBytes * columns;
    for (int column = 0; column < std::max(columns, 1); ++column) {
        cells.append(column < texts ? list.text(row, column, joined) : QAnyStringView());
        room += MostEscapedBytes * cells.last().size();
    }
    const qsizetype at = page.size();
    page.resize(at + room); // within the block's room: nothing moves
    char *out = Put(page.data() + at, "<tr>\r\n<td>");
    out = PutEscaped(out, cells.first());
    out = Put(out, "</td>\r\n");
    for (int column = 1; column < columns; ++column) {
        if (cells.at(column).isEmpty()) {
            out = Put(out, "<td>-</td>");
            continue;
        }
        out = Put(out, "<td>");
        out = PutEscaped(out, cells.at(column));
        out = Put(out, "</td>");
    }
    // The row's last cells, its "</tr>" and the next row's "<tr>" share one line.
    out = Put(out, "</tr>");
    page.resize(out - page.constData());
}

} // namespace

bool WriteHTMLPage(TListViewModel &list, const QString &listName, const TContentSink &sink)
{
    QByteArray page;
    page.reserve(RowBlockSize + RowBlockSize / 4);
    page += "<html>" + LineEnd;
    page += "<head>" + LineEnd;
    // Without it browsers read the UTF-8 names as another encoding.
    page += "<meta charset=\"utf-8\">" + LineEnd;
    page += "<title>HTML-Ansicht: ";
    AppendEscaped(page, QStringView(listName));
    page += "</title>" + LineEnd;
    page += "</head>" + LineEnd;
    page += "<table border=\"1\" bordercolor=\"#000000\">" + LineEnd;
    page += "<tr>" + LineEnd;
    for (int column = 0; column < list.columnCount(); ++column) {
        page += "<td><b><center>";
        AppendEscaped(page, QStringView(list.column(column).Caption));
        page += "</center></b></td>" + LineEnd;
    }
    page += "</tr>" + LineEnd;
    const int rows = list.count();
    for (int row = 0; row < rows; ++row) {
        AppendRow(page, list, row);
        if (page.size() >= RowBlockSize) {
            if (!sink(page, row + 1))
                return false;
            page.resize(0); // keeps the room
        }
    }
    page += "</table>" + LineEnd;
    page += "</html>" + LineEnd;
    return sink(page, rows);
}

QByteArray ListViewHTMLPage(TListViewModel &list, const QString &listName)
{
    QByteArray page;
    WriteHTMLPage(list, listName, [&page](QByteArrayView chunk, int) {
        page += chunk;
        return true;
    });
    return page;
}

void ListViewToHTML(TListViewModel &list, const QString &listName, const QString &path,
    const AskToReplace &mayReplace, const TWriteRunner &runner)
{
    SaveContent(path, HTMLPageProducer(list, listName), mayReplace, runner);
}

TContentProducer HTMLPageProducer(TListViewModel &list, const QString &listName)
{
    return
        [&list, listName](const TContentSink &sink) { return WriteHTMLPage(list, listName, sink); };
}
