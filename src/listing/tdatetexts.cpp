#include "tdatetexts.h"

#include "listingtexts.h"
#include "tciviltime.h"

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
    // Years beyond the formats' four digits are not written: nor is the time of day.
    const TCivilTime date = TCivilTime::Of(*wallClock);
    const qsizetype start = out.size();
    if (date.year >= 1 && date.year <= 9999)
        m_format.appendDate(int(date.year), date.month, date.day, out);
    appendTimeOfDay(
        start, date.secondOfDay / 3600, date.secondOfDay / 60 % 60, date.secondOfDay % 60, out);
}

void TDateTexts::appendDateText(const QDate &date, const QTime &time, QString &out) const
{
    const qsizetype start = out.size();
    m_format.appendDate(date, out);
    if (time.isValid())
        appendTimeOfDay(start, time.hour(), time.minute(), time.second(), out);
}

void TDateTexts::appendTimeOfDay(
    qsizetype dateStart, int hour, int minute, int second, QString &out) const
{
    // A date the locale's format cannot write right stays blank, time of day included. The
    // file date format holds two-second steps.
    const int stepped = second - second % 2;
    if (out.size() == dateStart || (hour == 0 && minute == 0 && stepped == 0))
        return;
    out += QLatin1Char(' ');
    m_format.appendTime(hour, minute, stepped, out);
}

QString DateText(const QDateTime &lastWrite)
{
    const QDateTime local = lastWrite.toLocalTime();
    return TDateTexts().dateText(local.date(), local.time());
}
