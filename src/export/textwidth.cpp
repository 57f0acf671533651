#include "textwidth.h"

#include "tcharacters.h"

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

// Whether every unit is a printable ASCII character, looked at four at a time: most names are.
bool IsPrintableAscii(QStringView text)
{
    constexpr quint64 High = 0xff80ff80ff80ff80;
    constexpr quint64 Bit7 = 0x0080008000800080;
    qsizetype at = 0;
    for (; at + 4 <= text.size(); at += 4) {
        quint64 units;
        std::memcpy(&units, text.data() + at, sizeof units);
        // Below U+0080 each, at least U+0020 each (+0x60 reaches bit 7) and none U+007F.
        if ((units & High) != 0 || ((units + 0x0060006000600060) & Bit7) != Bit7
            || ((units + 0x0001000100010001) & Bit7) != 0)
            return false;
    }
    for (; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        if (unit < 0x20 || unit >= 0x7f)
            return false;
    }
    return true;
}

int TextWidth(QStringView text)
{
    // Most cells are printable ASCII, one column a unit: bench_export's text of 100,000 rows
    // takes a quarter less time than through the loop below.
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

// Whether no byte is a control character, the printable ASCII ones looked at eight at a time.
bool HasNoControl(QLatin1StringView text)
{
    constexpr quint64 High = 0x8080808080808080;
    qsizetype at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        quint64 bytes;
        std::memcpy(&bytes, text.data() + at, sizeof bytes);
        // Below 0x80 each, at least 0x20 each (+0x60 reaches bit 7) and none 0x7F.
        if ((bytes & High) != 0 || ((bytes + 0x6060606060606060) & High) != High
            || ((bytes + 0x0101010101010101) & High) != 0)
            break;
    }
    for (; at < text.size(); ++at) {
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
