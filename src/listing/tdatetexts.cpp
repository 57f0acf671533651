#include "tdatetexts.h"

#include "listingtexts.h"

namespace {

constexpr qint64 SecondsPerDay = 86400;
// QDate counts days from the Julian period's start; 1970-01-01 is its day 2440588. Its calendar
// has no year 0, as the date texts have none: the system's year 0 is 1 BC.
constexpr qint64 JulianDayOfEpoch = 2440588;

} // namespace

QString TDateTexts::dateText(qint64 secondsSinceEpoch)
{
    // Rows keep their texts: one copied out of the buffer gets a block of its own length, where
    // one grown by appending would keep spare room.
    m_date.resize(0);
    appendDateText(secondsSinceEpoch, m_date);
    return QString(m_date.constData(), m_date.size());
}

QString TDateTexts::dateText(const QDate &date, const QTime &time)
{
    m_date.resize(0);
    appendDateText(date, time, m_date);
    return QString(m_date.constData(), m_date.size());
}

void TDateTexts::appendDateText(qint64 secondsSinceEpoch, QString &out)
{
    const std::optional<qint64> wallClock = m_zone.wallClock(secondsSinceEpoch);
    if (!wallClock)
        return; // a year beyond what the system's calendar counts
    qint64 day = *wallClock / SecondsPerDay;
    qint64 second = *wallClock % SecondsPerDay;
    if (second < 0) {
        --day;
        second += SecondsPerDay;
    }
    appendDateText(QDate::fromJulianDay(day + JulianDayOfEpoch),
        QTime::fromMSecsSinceStartOfDay(int(second) * 1000), out);
}

void TDateTexts::appendDateText(const QDate &date, const QTime &time, QString &out) const
{
    // A date the locale's format cannot write right stays blank, time of day included. The
    // file date format holds two-second steps.
    const qsizetype start = out.size();
    m_format.appendDate(date, out);
    const QTime stepped(time.hour(), time.minute(), time.second() - time.second() % 2);
    if (out.size() == start || stepped == QTime(0, 0))
        return;
    out += QLatin1Char(' ');
    m_format.appendTime(stepped, out);
}

QString DateText(const QDateTime &lastWrite)
{
    const QDateTime local = lastWrite.toLocalTime();
    return TDateTexts().dateText(local.date(), local.time());
}
