#include "textwidth.h"

#include "characters.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstring>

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

// How many units at the start of a text are printable ASCII characters, looked at eight bytes
// at a time (most names are all such characters); short of the end, the rest of a word of
// eight bytes is still to look at.
template<typename Unit> qsizetype PrintableAsciiWords(const Unit *units, qsizetype size)
{
    constexpr quint64 Lanes = ~quint64(0) / ((quint64(1) << (8 * sizeof(Unit))) - 1);
    constexpr quint64 High = Lanes * ((quint64(1) << (8 * sizeof(Unit))) - 0x80);
    constexpr quint64 Bit7 = Lanes * 0x80;
    constexpr qsizetype PerWord = qsizetype(sizeof(quint64) / sizeof(Unit));
    qsizetype at = 0;
    for (; at + PerWord <= size; at += PerWord) {
        quint64 word;
        std::memcpy(&word, units + at, sizeof word);
        // Below 0x80 each, at least 0x20 each (+0x60 reaches bit 7) and none 0x7F.
        if ((word & High) != 0 || ((word + Lanes * 0x60) & Bit7) != Bit7
            || ((word + Lanes) & Bit7) != 0)
            break;
    }
    return at;
}

bool IsPrintableAscii(QStringView text)
{
    for (qsizetype at = PrintableAsciiWords(text.utf16(), text.size()); at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        if (unit < 0x20 || unit >= 0x7f)
            return false;
    }
    return true;
}

int TextWidth(QStringView text)
{
    // Most cells are printable ASCII, one column a unit: bench_export's text is built in
    // clearly less time than through the loop below (docs/performance.md).
    if (IsPrintableAscii(text))
        return int(text.size());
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

bool HasNoControl(QLatin1StringView text)
{
    for (qsizetype at = PrintableAsciiWords(text.data(), text.size()); at < text.size(); ++at) {
        if (IsControl(uchar(text[at].toLatin1())))
            return false;
    }
    return true;
}

int TextWidth(QLatin1StringView text)
{
    // Latin-1 has no combining mark and no wide character: a column a character, but for
    // control characters, which the full rule counts.
    if (HasNoControl(text))
        return int(text.size());
    return TextWidth(QStringView(QString(text)));
}

int TextWidth(QUtf8StringView text)
{
    return TextWidth(QStringView(text.toString()));
}

} // namespace

int TextWidth(QAnyStringView text)
{
    return text.visit([](auto view) { return TextWidth(view); });
}
