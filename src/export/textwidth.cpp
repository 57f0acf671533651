#include "textwidth.h"

#include <QTextBoundaryFinder>

namespace {

constexpr char16_t FirstCombiningMark = 0x300;
constexpr char16_t PastCombiningMarks = 0x370;

bool IsControl(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7f && unit < 0xa0);
}

int ClusterCount(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int clusters = 0;
    while (finder.toNextBoundary() != -1)
        ++clusters;
    return clusters;
}

} // namespace

int TextWidth(QStringView text)
{
    // File names are mostly Latin text, their accents precomposed or not. Below U+0370 a
    // cluster is one character and the combining marks (U+0300 to U+036F) that follow it,
    // unless a control character stands between them: those texts are counted here, and
    // only the others take the cluster finder, which costs far more.
    int width = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        if (unit >= PastCombiningMarks || IsControl(unit))
            return ClusterCount(text);
        if (unit < FirstCombiningMark || at == 0)
            ++width;
    }
    return width;
}
