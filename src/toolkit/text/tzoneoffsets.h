#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

// The local wall-clock time of moments, as the system's zone gives it (localtime_r), with the
// zone's offset kept one day at a time: localtime_r takes a lock shared by the whole process
// and works out the zone's rules on every call, the larger part of a listing's date texts
// (perf over bench_scan --list). Within a day (UTC) whose two ends have the same offset, every
// moment has it: the installed zones change their offset at most once in a day, which
// tst_zoneoffsets checks around every change of every zone. A day with a change in it is asked
// of the system moment by moment.
//
// A folder's entries come in no order of time, so the days are kept in slots by number, the
// days of a few years at once; one instance serves one thread.
class TZoneOffsets
{
public:
    // The wall-clock time of the moment in seconds since 1970-01-01 00:00 of the same clock (a
    // leap second read as the second before it), or nothing beyond the system's calendar.
    std::optional<qint64> wallClock(qint64 secondsSinceEpoch);

private:
    struct Day
    {
        qint64 number = 0; // days since 1970-01-01 (UTC)
        bool known = false; // the slot holds that day
        bool even = false; // the day has one offset all through
        qint64 offset = 0;
    };
    static constexpr int Slots = 2048;

    static std::optional<qint64> askSystem(qint64 secondsSinceEpoch);
    static Day askSystemAboutDay(qint64 number);

    std::vector<Day> m_days = std::vector<Day>(Slots);
};
