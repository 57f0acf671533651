#include "listviewtojson.h"

#include "displayname.h"
#include "prefetchrowsahead.h"
#include "tlistviewmodel.h"
#include "tzoneoffsets.h"
#include "utf8cells.h"
#include "writerowsinblocks.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 SecondsPerDay = 86400;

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

// The year, month and day of a day counted from 1970-01-01 in the proleptic Gregorian calendar,
// with a year 0 as ISO 8601 counts them (H. Hinnant's days_from_civil, inverted).
void CivilDate(qint64 days, qint64 &year, int &month, int &day)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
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
    qint64 days = *wallClock / SecondsPerDay;
    qint64 second = *wallClock % SecondsPerDay;
    if (second < 0) {
        --days;
        second += SecondsPerDay;
    }
    qint64 year = 0;
    int month = 0;
    int day = 0;
    CivilDate(days, year, month, day);
    const qint64 offset = *wallClock - moment;
    const qint64 offsetSize = std::llabs(offset);
    char text[64];
    int length = std::snprintf(text, sizeof text,
        year < 0          ? "\"-%04lld"
            : year > 9999 ? "\"+%lld"
                          : "\"%04lld",
        std::llabs(year));
    length += std::snprintf(text + length, sizeof text - std::size_t(length),
        "-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", month, day, int(second / 3600),
        int(second / 60 % 60), int(second % 60), offset < 0 ? '-' : '+', int(offsetSize / 3600),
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
