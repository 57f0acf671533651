#pragma once

#include "tprogresspace.h"

#include <QByteArrayView>

#include <functional>

// The line that counts a listing's files on a terminal, for the command without a window: not
// in the listing's first second, then rewritten in place at most four times a second, and
// erased at the end, so that the terminal is left as it was.
class TProgressLine
{
public:
    using Write = std::function<void(QByteArrayView bytes)>;

    // Writes through write, at the pace of the clock (the system's steady one where none is
    // given).
    explicit TProgressLine(Write write, TProgressPace::Clock clock = {});
    ~TProgressLine();
    Q_DISABLE_COPY(TProgressLine)

    // The files read so far; shown when the pace says so.
    void show(int files);
    // Takes the line away, where one was shown.
    void erase();

private:
    Write m_write;
    TProgressPace m_pace;
    bool m_shown = false;
};
