#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>
#include <QStringView>

#include <vector>

class QPainter;
class QPointF;

// Measures and draws texts in one font on one device. Qt lays a text out anew each time it
// measures or draws it (QStaticText keeps a layout per text, and every row brings new texts),
// and a report does both for every label of every row: the characters Qt prints without
// shaping (Latin letters, digits and punctuation, in a font that prefers no shaping) are
// looked up once here, and a text made only of them is measured and drawn from that table.
// Any other text goes through Qt's layout. bench_print shows the gain: its report takes
// clearly less time than with every text left to Qt, in alternate runs on one machine
// (docs/performance.md).
class TQRGlyphCache
{
public:
    // font as a painter holds it, resolved for its device, whose vertical resolution is dpi.
    TQRGlyphCache(const QFont &font, int dpi);

    // Whether this cache stands for that font on a device of that resolution.
    bool serves(const QFont &font, int dpi) const;
    qreal ascent() const { return m_ascent; }
    qreal lineSpacing() const { return m_lineSpacing; }

    qreal width(QStringView text) const;
    // Draws text with its baseline's left end at origin, in the painter's present font,
    // which must be this cache's font.
    void draw(QPainter &painter, const QPointF &origin, QStringView text) const;

private:
    bool isPlain(QStringView text) const;
    quint32 glyph(QChar c) const { return m_glyphs[c.unicode()]; }

    QFont m_font;
    int m_dpi;
    QFontMetricsF m_metrics;
    qreal m_ascent;
    qreal m_lineSpacing;
    QRawFont m_rawFont;
    std::vector<quint32> m_glyphs; // by code unit; 0 where a unit is not drawn from the table
    std::vector<qreal> m_advances; // by code unit
};
