#include "tzoneoffsets.h"

#include <ctime>
#include <limits>
#include <mutex>

namespace {

constexpr qint64 SecondsPerDay = 86400;

// A day's slot, in one word that threads read and write whole: 0 while unknown, else a set
// Known bit, the Even bit (one offset all through the day), the offset, raised by OffsetBias,
// in the bits below 32, and above them the day's number without the slot's own bits.
constexpr int SlotBits = 16;
constexpr qint64 SlotCount = qint64(1) << SlotBits;
constexpr quint64 Known = 1;
constexpr quint64 Even = 2;
constexpr int OffsetShift = 2;
constexpr qint64 OffsetBias = qint64(1) << 29;
static_assert(std::numeric_limits<qint64>::max() / SecondsPerDay / SlotCount
        <= std::numeric_limits<qint32>::max(),
    "the day of any moment, less its slot's bits, fits in the slot's upper half");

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

struct TZoneOffsets::Days
{
    // Value-initialised: every slot unknown.
    std::unique_ptr<std::atomic<quint64>[]> slots { new std::atomic<quint64>[ SlotCount ]() };
};

TZoneOffsets::TZoneOffsets()
{
    // Never destroyed: a worker given up in a call on a dead mount may end after the program.
    static std::mutex &lock = *new std::mutex;
    static std::weak_ptr<Days> &alive = *new std::weak_ptr<Days>;
    const std::lock_guard<std::mutex> held(lock);
    m_days = alive.lock();
    if (!m_days) {
        m_days = std::make_shared<Days>();
        alive = m_days;
    }
}

std::optional<qint64> TZoneOffsets::wallClock(qint64 secondsSinceEpoch) const
{
    const qint64 number = FloorDivide(secondsSinceEpoch, SecondsPerDay);
    const qint64 high = FloorDivide(number, SlotCount);
    std::atomic<quint64> &slot = m_days->slots[std::size_t(number - high * SlotCount)];
    quint64 day = slot.load(std::memory_order_relaxed);
    if ((day & Known) == 0 || qint32(quint32(day >> 32)) != qint32(high)) {
        day = askSystemAboutDay(number, high);
        slot.store(day, std::memory_order_relaxed);
    }
    if ((day & Even) != 0)
        return secondsSinceEpoch + qint64((day & 0xffffffffu) >> OffsetShift) - OffsetBias;
    return askSystem(secondsSinceEpoch);
}

quint64 TZoneOffsets::askSystemAboutDay(qint64 number, qint64 high)
{
    const qint64 start = number * SecondsPerDay;
    const qint64 end = start + SecondsPerDay - 1;
    const std::optional<qint64> first = askSystem(start);
    const std::optional<qint64> last = askSystem(end);
    quint64 day = quint64(quint32(qint32(high))) << 32 | Known;
    if (!first || !last || *first - start != *last - end)
        return day;
    const qint64 offset = *first - start;
    if (offset < -OffsetBias || offset >= OffsetBias)
        return day;
    return day | Even | quint64(offset + OffsetBias) << OffsetShift;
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
