#pragma once

#include <QtGlobal>

#include <functional>

// When a long task shows how far it has come: not in its first second, then at most four times a
// second, and only when what it shows has changed. The clock is given, so that a test sets the
// time rather than waiting for it.
class TProgressPace
{
public:
    // Milliseconds from any fixed moment, never going back.
    using Clock = std::function<qint64()>;

    static constexpr qint64 FirstShownAfter = 1000;
    static constexpr qint64 ShownEvery = 250;

    // Starts counting now; the system's steady clock where none is given.
    explicit TProgressPace(Clock clock = {});

    // Whether that percentage is to be shown now; once it answers yes, the percentage counts as
    // shown.
    bool due(int percent);

private:
    Clock m_clock;
    qint64 m_start;
    qint64 m_shownAt = 0;
    int m_shown = -1;
};
