#include "tdatetexts.h"

#include "listingtexts.h"

#include <ctime>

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

void TDateTexts::appendDateText(qint64 secondsSinceEpoch, QString &out) const
{
    const std::time_t seconds = std::time_t(secondsSinceEpoch);
    std::tm local;
    if (!localtime_r(&seconds, &local))
        return; // a year beyond what the system's calendar counts
    // The system counts a year 0 before the year 1, as astronomers do; the calendar of dates
    // goes from 1 BC to AD 1. A leap second reads as the last ordinary one.
    const int year = local.tm_year + 1900;
    appendDateText(QDate(year > 0 ? year : year - 1, local.tm_mon + 1, local.tm_mday),
        QTime(local.tm_hour, local.tm_min, qMin(local.tm_sec, 59)), out);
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
