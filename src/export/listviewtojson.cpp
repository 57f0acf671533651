#include "listviewtojson.h"

#include "displayname.h"
#include "prefetchrowsahead.h"
#include "tciviltime.h"
#include "tlistviewmodel.h"
#include "tzoneoffsets.h"
#include "utf8cells.h"
#include "writerowsinblocks.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Appends the UTF-8 text as a JSON string: its quotes, backslashes and control characters
// escaped, which are ASCII and never part of a UTF-8 sequence.
void AppendString(QByteArray &out, QByteArrayView utf8)
{
    out += '"';
    for (const char c : utf8) {
        const uchar unit = uchar(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (unit < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unit);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// Appends the moment in seconds since 1970 (UTC) as the local time with the zone's offset, in
// ISO 8601 ("2011-03-15T14:22:08+01:00"); null beyond the system's calendar. A year beyond four
// digits takes a sign, as ISO 8601's expanded years do; an offset of seconds (a zone's mean solar
// time before standard time) keeps them.
void AppendTime(QByteArray &out, qint64 moment, TZoneOffsets &zone)
{
    const std::optional<qint64> wallClock = zone.wallClock(moment);
    if (!wallClock) {
        out += "null";
        return;
    }
    const TCivilTime time = TCivilTime::Of(*wallClock);
    const qint64 year = time.year;
    const int second = time.secondOfDay;
    const qint64 offset = *wallClock - moment;
    const qint64 offsetSize = std::llabs(offset);
    char text[64];
    int length = std::snprintf(text, sizeof text,
        year < 0          ? "\"-%04lld"
            : year > 9999 ? "\"+%lld"
                          : "\"%04lld",
        std::llabs(year));
    length += std::snprintf(text + length, sizeof text - std::size_t(length),
        "-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", time.month, time.day, second / 3600,
        second / 60 % 60, second % 60, offset < 0 ? '-' : '+', int(offsetSize / 3600),
        int(offsetSize / 60 % 60));
    if (offsetSize % 60 != 0)
        length += std::snprintf(
            text + length, sizeof text - std::size_t(length), ":%02d", int(offsetSize % 60));
    out.append(text, length);
    out += '"';
}

void AppendRow(
    QByteArray &block, TListViewModel &list, int index, QByteArray &cell, TZoneOffsets &zone)
{
    PrefetchRowsAhead(list, index);
    const TListRow &row = list.row(index);
    block += index == 0 ? "\n    {\"nom\": " : ",\n    {\"nom\": ";
    AppendString(block, CellUtf8(list, row, NameColumn, cell));
    block += ", \"taille\": ";
    block += QByteArray::number(row.size);
    block += ", \"type\": ";
    AppendString(block, CellUtf8(list, row, TypeColumn, cell));
    block += ", \"modification\": ";
    // The list shows no date beyond what the locale's format can write.
    if (CellUtf8(list, row, DateColumn, cell).isEmpty())
        block += "null";
    else
        AppendTime(block, row.modified, zone);
    block += '}';
}

} // namespace

bool WriteJSON(TListViewModel &list, const QString &folder, const TContentSink &sink)
{
    QByteArray head = "{\n  \"dossier\": ";
    AppendString(head, DisplayName(QStringView(folder)).toUtf8());
    head += ",\n  \"fichiers\": [";
    const QByteArrayView tail = list.count() == 0 ? "]\n}\n" : "\n  ]\n}\n";
    QByteArray cell;
    TZoneOffsets zone;
    return WriteRowsInBlocks(
        list, head,
        [&](QByteArray &block, int index) { AppendRow(block, list, index, cell, zone); }, tail,
        sink);
}

TContentProducer JSONProducer(TListViewModel &list, const QString &folder)
{
    return [&list, folder](const TContentSink &sink) { return WriteJSON(list, folder, sink); };
}
