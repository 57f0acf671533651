#include "textwidth.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Below U+0300 there is no combining mark, no joiner and no surrogate: each code unit is a
// cluster of its own, except a CR followed by an LF.
bool EachUnitStandsAlone(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(),
        [](QChar c) { return c.unicode() < 0x300 && c != QLatin1Char('\r'); });
}

} // namespace

int TextWidth(const QString &text)
{
    // File names are mostly plain: they skip the cluster finder, which costs far more.
    if (EachUnitStandsAlone(text))
        return int(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int clusters = 0;
    while (finder.toNextBoundary() != -1)
        ++clusters;
    return clusters;
}
