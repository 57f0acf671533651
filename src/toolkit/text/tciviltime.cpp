#include "tciviltime.h"

namespace {

constexpr qint64 SecondsPerDay = 86400;

} // namespace

// Days counted in eras of 400 years from 0000-03-01, so that the leap day ends a year
// (H. Hinnant's days_from_civil, inverted).
TCivilTime TCivilTime::Of(qint64 wallClockSeconds)
{
    qint64 days = wallClockSeconds / SecondsPerDay;
    qint64 second = wallClockSeconds % SecondsPerDay;
    if (second < 0) {
        --days;
        second += SecondsPerDay;
    }
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day, int(second)};
}
