#include "listviewtohtml.h"

#include "savewholefile.h"
#include "tlistviewmodel.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <stdexcept>

namespace {

const QByteArray LineEnd = QByteArrayLiteral("\r\n");

// Only these three are replaced: the list's texts are written as they are otherwise.
QByteArray Escaped(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return escaped.toUtf8();
}

void AppendRow(QByteArray &page, const TListItem &row, int columns)
{
    page += "<tr>" + LineEnd;
    page += "<td>" + Escaped(row.Caption) + "</td>" + LineEnd;
    for (int column = 1; column < columns; ++column) {
        const QString text = row.SubItems.value(column - 1);
        page += text.isEmpty() ? QByteArrayLiteral("<td>-</td>") : "<td>" + Escaped(text) + "</td>";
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

QByteArray ListViewHTMLPage(TListViewModel &list, const QString &listName)
{
    QByteArray page;
    page += "<html>" + LineEnd;
    page += "<head>" + LineEnd;
    // Without it browsers read the UTF-8 names as another encoding.
    page += "<meta charset=\"utf-8\">" + LineEnd;
    page += "<title>HTML-Ansicht: " + Escaped(listName) + "</title>" + LineEnd;
    page += "</head>" + LineEnd;
    page += "<table border=\"1\" bordercolor=\"#000000\">" + LineEnd;
    page += "<tr>" + LineEnd;
    for (int column = 0; column < list.columnCount(); ++column)
        page += "<td><b><center>" + Escaped(list.column(column).Caption) + "</center></b></td>"
            + LineEnd;
    page += "</tr>" + LineEnd;
    for (int row = 0; row < list.count(); ++row)
        AppendRow(page, list.item(row), list.columnCount());
    page += "</table>" + LineEnd;
    page += "</html>" + LineEnd;
    return page;
}

void ListViewToHTML(TListViewModel &list, const QString &listName, const QString &path,
    const AskToReplace &mayReplace)
{
    const std::optional<TSaveTarget> target = ConfirmSaveTarget(path, mayReplace);
    if (!target)
        return;
    const QByteArray page = ListViewHTMLPage(list, listName);
    MakeFolderOf(path);
    SaveWholeFile(*target, {page});
}
