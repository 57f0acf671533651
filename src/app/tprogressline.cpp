#include "tprogressline.h"

#include "listingtexts.h"

namespace {

// Back to the line's start, then clear it to its end.
constexpr char Erase[] = "\r\x1b[K";

} // namespace

TProgressLine::TProgressLine(Write write, TProgressPace::Clock clock)
    : m_write(std::move(write))
    , m_pace(std::move(clock))
{
}

TProgressLine::~TProgressLine()
{
    erase();
}

void TProgressLine::show(int files)
{
    if (!m_pace.due(files))
        return;
    m_write(QByteArray(Erase) + ListingProgressText(files).toUtf8());
    m_shown = true;
}

void TProgressLine::erase()
{
    if (m_shown)
        m_write(Erase);
    m_shown = false;
}
