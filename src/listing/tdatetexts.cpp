#include "tdatetexts.h"

#include "listingtexts.h"

namespace {

constexpr qint64 SecondsPerDay = 86400;

struct CivilDate
{
    qint64 year; // as astronomers count: 0 before 1, as the system does
    int month;
    int day;
};

// The date of the proleptic Gregorian calendar that many days after 1970-01-01, in whole
// numbers: a QDate made and read for every row took a fifth of its date text (perf over
// bench_scan --list). Counted in eras of 400 years from 0000-03-01, so that the leap day ends
// a year.
CivilDate CivilDateOf(qint64 days)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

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
    // Years beyond the formats' four digits are not written: nor is the time of day.
    const CivilDate date = CivilDateOf(day);
    const qsizetype start = out.size();
    if (date.year >= 1 && date.year <= 9999)
        m_format.appendDate(int(date.year), date.month, date.day, out);
    appendTimeOfDay(start, int(second / 3600), int(second / 60 % 60), int(second % 60), out);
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
