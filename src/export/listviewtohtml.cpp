#include "listviewtohtml.h"

#include "savewholefile.h"
#include "tlistviewmodel.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace {

// A page is handed to the sink in blocks of about this size, each ending with a row.
constexpr qsizetype BlockSize = 256 * 1024;

const QByteArray LineEnd = QByteArrayLiteral("\r\n");

// Only these three are replaced: the list's texts are written as they are otherwise. They are
// ASCII, so they are replaced alike in the UTF-8 bytes.
bool IsReplaced(char c)
{
    return c == '&' || c == '<' || c == '>';
}

void AppendReplacement(QByteArray &page, char c)
{
    page += c == '&' ? QByteArrayView("&amp;") : c == '<' ? QByteArrayView("&lt;") : "&gt;";
}

// A text is appended in runs between the characters replaced, not byte by byte: a page of a
// million rows took 3.5 times the .TXT's time byte by byte (bench_commands).
void AppendEscapedUtf8(QByteArray &page, QByteArrayView utf8)
{
    const char *from = utf8.begin();
    while (from != utf8.end()) {
        const char *run = std::find_if(from, utf8.end(), IsReplaced);
        page.append(from, run - from);
        if (run == utf8.end())
            return;
        AppendReplacement(page, *run);
        from = run + 1;
    }
}

// A list's texts come in Latin-1 where they can: those are written straight in UTF-8, the runs
// of ASCII as they are.
void AppendEscaped(QByteArray &page, QLatin1StringView text)
{
    const char *from = text.begin();
    while (from != text.end()) {
        const char *run = std::find_if(
            from, text.end(), [](char c) { return uchar(c) >= 0x80 || IsReplaced(c); });
        page.append(from, run - from);
        if (run == text.end())
            return;
        const uchar unit = uchar(*run);
        if (unit >= 0x80) {
            page += char(0xc0 | unit >> 6);
            page += char(0x80 | (unit & 0x3f));
        } else {
            AppendReplacement(page, *run);
        }
        from = run + 1;
    }
}

void AppendEscaped(QByteArray &page, QUtf8StringView text)
{
    AppendEscapedUtf8(page, QByteArrayView(text.data(), text.size()));
}

void AppendEscaped(QByteArray &page, QStringView text)
{
    AppendEscapedUtf8(page, text.toUtf8());
}

void AppendEscaped(QByteArray &page, QAnyStringView text)
{
    text.visit([&page](auto view) { AppendEscaped(page, view); });
}

void AppendRow(QByteArray &page, TListViewModel &list, int index)
{
    const TListRow &row = list.row(index);
    const int texts = TListViewModel::textCount(row);
    page += "<tr>\r\n<td>";
    AppendEscaped(page, texts > 0 ? list.text(row, 0) : QAnyStringView());
    page += "</td>\r\n";
    for (int column = 1; column < list.columnCount(); ++column) {
        const QAnyStringView text = column < texts ? list.text(row, column) : QAnyStringView();
        if (text.isEmpty()) {
            page += "<td>-</td>";
            continue;
        }
        page += "<td>";
        AppendEscaped(page, text);
        page += "</td>";
    }
    // The row's last cells, its "</tr>" and the next row's "<tr>" share one line.
    page += "</tr>";
}

void MakeFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).path();
    errno = 0;
    if (QDir().mkpath(folder))
        return;
    // mkpath answers "exists" for a component that is a file, not a folder.
    const int cause = errno == EEXIST ? ENOTDIR : errno;
    throw std::runtime_error(SaveFailureText(path, cause, qt_error_string(cause)).toStdString());
}

} // namespace

bool WriteHTMLPage(TListViewModel &list, const QString &listName, const TContentSink &sink)
{
    QByteArray page;
    page.reserve(BlockSize + BlockSize / 4);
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
        if (page.size() >= BlockSize) {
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
    const std::optional<TSaveTarget> target = ConfirmSaveTarget(path, mayReplace);
    if (!target)
        return;
    RunWrite(runner, HTMLPageProducer(list, listName), [&](const TContentProducer &page) {
        MakeFolderOf(path);
        return SaveWholeFile(*target, page);
    });
}

TContentProducer HTMLPageProducer(TListViewModel &list, const QString &listName)
{
    return
        [&list, listName](const TContentSink &sink) { return WriteHTMLPage(list, listName, sink); };
}
