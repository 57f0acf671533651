#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <optional>

// The local wall-clock time of moments, as the system's zone gives it (localtime_r), with the
// zone's offset kept one day at a time: localtime_r takes a lock shared by the whole process
// and works out the zone's rules on every call, the larger part of a listing's date texts
// (perf over bench_scan --list). Within a day (UTC) whose two ends have the same offset, every
// moment has it: the installed zones change their offset at most once in a day, which
// tst_zoneoffsets checks around every change of every zone. A day with a change in it is asked
// of the system moment by moment.
//
// A folder's entries come in no order of time, so the days are kept in slots by number, the
// days of 179 years at once. The instances alive at the same time share their days, on any
// thread: the workers of a listing each asked the system about the same days, and waited for
// one another on its lock (perf over bench_scan --list, a million files). Once none is left,
// the days are forgotten, so that a listing made after the system's zone changed asks again.
class TZoneOffsets
{
public:
    TZoneOffsets();

    // The wall-clock time of the moment in seconds since 1970-01-01 00:00 of the same clock (a
    // leap second read as the second before it), or nothing beyond the system's calendar.
    std::optional<qint64> wallClock(qint64 secondsSinceEpoch) const;

private:
    struct Days;

    static std::optional<qint64> askSystem(qint64 secondsSinceEpoch);
    static quint64 askSystemAboutDay(qint64 number, qint64 high);

    std::shared_ptr<Days> m_days;
};
