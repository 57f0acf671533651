/*
 * Limits how often progress is reported, by comparing each percentage and its time with the last
 * ones accepted.
 */
#include "tprogresspace.h"

#include <QDeadlineTimer>

namespace {

qint64 SteadyMilliseconds()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadline();
}

} // namespace

TProgressPace::TProgressPace(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(&SteadyMilliseconds))
    , m_start(m_clock())
{
}

bool TProgressPace::due(int percent)
{
    if (percent == m_shown)
        return false;
    const qint64 now = m_clock() - m_start;
    // Shown at 1000 ms, a new percentage is refused at 1249 and accepted at 1250.
    if (now < FirstShownAfter || (m_shown >= 0 && now - m_shownAt < ShownEvery))
        return false;
    m_shown = percent;
    m_shownAt = now;
    return true;
}
