#pragma once

#include <QtGlobal>

// A wall-clock moment (seconds since 1970-01-01 00:00 of the zone's own clock) as the proleptic
// Gregorian calendar writes it, in whole numbers: a QDate made and read for every row took a
// fifth of its date text (perf over bench_scan --list).
struct TCivilTime
{
    qint64 year; // as astronomers count: 0 before 1, as the system and ISO 8601 do
    int month;
    int day;
    int secondOfDay;

    static TCivilTime Of(qint64 wallClockSeconds);
};
