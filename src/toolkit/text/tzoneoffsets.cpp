#include "tzoneoffsets.h"

#include <ctime>

namespace {

constexpr qint64 SecondsPerDay = 86400;

qint64 FloorDivide(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, the year counted as
// astronomers do (0 before 1), which is how the system counts it.
qint64 DaysSinceEpoch(qint64 year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const qint64 era = FloorDivide(year, 400);
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

} // namespace

std::optional<qint64> TZoneOffsets::wallClock(qint64 secondsSinceEpoch)
{
    const qint64 number = FloorDivide(secondsSinceEpoch, SecondsPerDay);
    Day &day = m_days[std::size_t(number & (Slots - 1))];
    if (!day.known || day.number != number)
        day = askSystemAboutDay(number);
    if (day.even)
        return secondsSinceEpoch + day.offset;
    return askSystem(secondsSinceEpoch);
}

TZoneOffsets::Day TZoneOffsets::askSystemAboutDay(qint64 number)
{
    const qint64 start = number * SecondsPerDay;
    const qint64 end = start + SecondsPerDay - 1;
    const std::optional<qint64> first = askSystem(start);
    const std::optional<qint64> last = askSystem(end);
    Day day;
    day.number = number;
    day.known = true;
    day.even = first && last && *first - start == *last - end;
    day.offset = day.even ? *first - start : 0;
    return day;
}

std::optional<qint64> TZoneOffsets::askSystem(qint64 secondsSinceEpoch)
{
    const std::time_t seconds = std::time_t(secondsSinceEpoch);
    std::tm local;
    if (qint64(seconds) != secondsSinceEpoch || !localtime_r(&seconds, &local))
        return std::nullopt;
    const qint64 days
        = DaysSinceEpoch(qint64(local.tm_year) + 1900, local.tm_mon + 1, local.tm_mday);
    return days * SecondsPerDay + local.tm_hour * 3600 + local.tm_min * 60 + qMin(local.tm_sec, 59);
}
