#include "tqrglyphcache.h"

#include <QGlyphRun>
#include <QPainter>

#include <algorithm>

namespace {

// Past Latin Extended-B come phonetic letters, modifiers and combining marks.
constexpr char16_t TableEnd = 0x250;

// The units Qt prints as a glyph of their own with an advance of their own: no control, no
// no-break space (Qt may print a blank for it) and no soft hyphen (Qt prints it only at the
// end of a line).
bool StandsAlone(char16_t unit)
{
    return (unit >= 0x20 && unit < 0x7f) || (unit > 0xa0 && unit != 0xad);
}

// Qt leaves a combining accent beside its letter when it does not shape a text: a text with
// one is shaped, whatever its font prefers.
QFont FontFor(QStringView text, const QFont &font)
{
    if (!(font.styleStrategy() & QFont::PreferNoShaping)
        || std::none_of(text.begin(), text.end(), [](QChar c) { return c.isMark(); }))
        return font;
    QFont shaped(font);
    shaped.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() & ~QFont::PreferNoShaping));
    return shaped;
}

} // namespace

TQRGlyphCache::TQRGlyphCache(const QFont &font, int dpi)
    : m_font(font)
    , m_dpi(dpi)
    , m_metrics(font)
    , m_ascent(m_metrics.ascent())
    , m_lineSpacing(m_metrics.lineSpacing())
    , m_glyphs(TableEnd, 0)
    , m_advances(TableEnd, 0)
{
    // A font that shapes every text, or kerns, moves glyphs by their neighbours: no table.
    if (!(font.styleStrategy() & QFont::PreferNoShaping) || font.kerning())
        return;
    m_rawFont = QRawFont::fromFont(font);
    QString units;
    for (char16_t unit = 0; unit < TableEnd; ++unit) {
        if (StandsAlone(unit))
            units += QChar(unit);
    }
    // A character the font lacks has glyph 0 and is left to Qt, which finds it another font.
    const QList<quint32> glyphs = m_rawFont.glyphIndexesForString(units);
    const QList<QPointF> advances = m_rawFont.advancesForGlyphIndexes(glyphs);
    for (qsizetype i = 0; i < units.size() && i < glyphs.size(); ++i) {
        m_glyphs[units.at(i).unicode()] = glyphs.at(i);
        m_advances[units.at(i).unicode()] = advances.at(i).x();
    }
}

bool TQRGlyphCache::serves(const QFont &font, int dpi) const
{
    return dpi == m_dpi && font == m_font;
}

bool TQRGlyphCache::isPlain(QStringView text) const
{
    return std::all_of(text.begin(), text.end(),
        [this](QChar c) { return c.unicode() < TableEnd && glyph(c) != 0; });
}

qreal TQRGlyphCache::width(QStringView text) const
{
    if (!isPlain(text)) {
        const QFont font = FontFor(text, m_font);
        return (font == m_font ? m_metrics : QFontMetricsF(font))
            .horizontalAdvance(text.toString());
    }
    qreal width = 0;
    for (const QChar c : text)
        width += m_advances[c.unicode()];
    return width;
}

void TQRGlyphCache::draw(QPainter &painter, const QPointF &origin, QStringView text) const
{
    if (!isPlain(text)) {
        const QFont font = FontFor(text, m_font);
        const bool shaped = font != m_font;
        if (shaped)
            painter.setFont(font);
        painter.drawText(origin, text.toString());
        if (shaped)
            painter.setFont(m_font);
        return;
    }
    QList<quint32> glyphs(text.size());
    QList<QPointF> positions(text.size());
    qreal x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        glyphs[i] = glyph(text[i]);
        positions[i] = QPointF(x, 0);
        x += m_advances[text[i].unicode()];
    }
    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(origin, run);
}
