#include "tprogressline.h"

#include <QString>

namespace {

const QString ListingText = QStringLiteral("Lecture en cours : %1 fichier(s)…");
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
    m_write(QByteArray(Erase) + ListingText.arg(files).toUtf8());
    m_shown = true;
}

void TProgressLine::erase()
{
    if (m_shown)
        m_write(Erase);
    m_shown = false;
}
