#pragma once

#include "tqrprintable.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QVector>

#include <memory>

class TQRGlyphCache;

// A text of a report band, in a box of its own or sized to its text.
class TQRLabel : public TQRPrintable
{
    Q_OBJECT
public:
    explicit TQRLabel(TQRBand *band);
    ~TQRLabel() override;

    QString Caption;
    QFont Font;
    QColor FontColor = Qt::black;
    // The fill behind the text, unless Transparent.
    QColor Color = Qt::white;
    bool Transparent = false;
    Qt::Alignment Alignment = Qt::AlignLeft;
    // Breaks a text wider than the box into lines and prints those that fit its height.
    bool WordWrap = false;
    // The box takes the width of the text, on one line.
    bool AutoSize = false;
    // The box is placed across the band's width by Alignment, whatever its Left.
    bool AlignToBand = false;

    void print(QPainter &painter, const TQRRect &band) const override;

private:
    // Sets the painter's font to Font and answers the glyphs of that font on its device.
    const TQRGlyphCache &glyphsFor(QPainter &painter) const;

    mutable std::unique_ptr<TQRGlyphCache> m_glyphs;
};

// One line of a label's text as it is printed, and its width in the font's device units.
struct TQRTextLine
{
    QString Text;
    qreal Width = 0;
};

// The first lines, at most maxLines, of a text word-wrapped into the given width: a line ends
// after a blank or a hyphen, or inside a word that alone is wider than the width; the blanks
// at a break are not shown.
QVector<TQRTextLine> WrappedLines(
    const QString &text, const TQRGlyphCache &glyphs, qreal width, int maxLines);
