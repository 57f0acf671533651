#include "textwidth.h"

#include "tcharacters.h"

#include <QTextBoundaryFinder>

namespace {

constexpr char16_t FirstCombiningMark = 0x300;
constexpr char16_t PastCombiningMarks = 0x370;

char32_t CodePointAt(QStringView text, qsizetype at)
{
    const QChar unit = text[at];
    if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text[at + 1]);
    return unit.unicode();
}

// Qt's finder puts a boundary inside the surrogate pair of some characters beyond the first
// plane (Sinhala archaic numbers, Tamil fractions): a pair is never cut in two.
bool SplitsAPair(QStringView text, qsizetype at)
{
    return at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate();
}

int ClusterWidth(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int width = 0;
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (SplitsAPair(text, end))
            continue;
        width += ClusterColumns(CodePointAt(text, start));
        start = end;
    }
    return width;
}

} // namespace

int TextWidth(QStringView text)
{
    // File names are mostly Latin text, their accents precomposed or not. Below U+0370 a
    // cluster is one character and the combining marks (U+0300 to U+036F) that follow it,
    // unless a control character stands between them, and every cluster takes one column:
    // those texts are counted here, and only the others take the cluster finder and the
    // character properties, which cost far more.
    int width = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        if (unit >= PastCombiningMarks || IsControl(unit))
            return ClusterWidth(text);
        if (unit < FirstCombiningMark || at == 0)
            ++width;
    }
    return width;
}
