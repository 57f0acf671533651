#include "tqrlabel.h"

#include "tqrglyphcache.h"

#include <QPainter>
#include <QTextBoundaryFinder>

namespace {

bool BreaksAfter(QChar c)
{
    return c == u' ' || c == u'-';
}

QStringView WithoutTrailingBlanks(QStringView text)
{
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

// The width of text[start, end) as it is shown on a line: its trailing blanks take no room.
qreal ShownWidth(const QString &text, qsizetype start, qsizetype end, const TQRGlyphCache &glyphs)
{
    return glyphs.width(WithoutTrailingBlanks(QStringView(text).mid(start, end - start)));
}

// Where a word wider than the width is cut: after as many whole characters as fit, at
// least one, so that every line moves on.
qsizetype CutInsideWord(
    const QString &text, qsizetype start, const TQRGlyphCache &glyphs, qreal width)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(start);
    qsizetype end = characters.toNextBoundary();
    for (qsizetype next = characters.toNextBoundary();
         next != -1 && ShownWidth(text, start, next, glyphs) <= width;
         next = characters.toNextBoundary())
        end = next;
    return end;
}

// The end of a line that starts at start and does not fit whole into the width.
qsizetype BrokenLineEnd(
    const QString &text, qsizetype start, const TQRGlyphCache &glyphs, qreal width)
{
    // The shown width only grows from one break to the next, so the first that does not
    // fit ends the search.
    qsizetype end = -1;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (!BreaksAfter(text.at(i)))
            continue;
        if (ShownWidth(text, start, i + 1, glyphs) > width)
            break;
        if (!WithoutTrailingBlanks(QStringView(text).mid(start, i + 1 - start)).isEmpty())
            end = i + 1;
    }
    return end != -1 ? end : CutInsideWord(text, start, glyphs, width);
}

qreal AlignedLeft(const QRectF &area, qreal width, Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return area.right() - width;
    if (alignment & Qt::AlignHCenter)
        return area.left() + (area.width() - width) / 2;
    return area.left();
}

} // namespace

QVector<TQRTextLine> WrappedLines(
    const QString &text, const TQRGlyphCache &glyphs, qreal width, int maxLines)
{
    QVector<TQRTextLine> lines;
    qsizetype start = 0;
    while (start < text.size() && lines.size() < maxLines) {
        // Most texts fit whole: one measure gives both the answer and the line's width.
        qsizetype end = text.size();
        qreal shown = ShownWidth(text, start, end, glyphs);
        if (shown > width) {
            end = BrokenLineEnd(text, start, glyphs, width);
            shown = ShownWidth(text, start, end, glyphs);
        }
        lines.append(
            {WithoutTrailingBlanks(QStringView(text).mid(start, end - start)).toString(), shown});
        start = end;
        while (start < text.size() && text.at(start) == u' ')
            ++start;
    }
    return lines;
}

TQRLabel::TQRLabel(TQRBand *band)
    : TQRPrintable(band)
{
}

TQRLabel::~TQRLabel() = default;

const TQRGlyphCache &TQRLabel::glyphsFor(QPainter &painter) const
{
    // Rows of a report share their fonts: the painter keeps its font, already resolved for
    // the device, when it is the same, and so does the cache.
    if (painter.font() != Font)
        painter.setFont(Font);
    const int dpi = painter.device()->logicalDpiY();
    if (!m_glyphs || !m_glyphs->serves(painter.font(), dpi))
        m_glyphs = std::make_unique<TQRGlyphCache>(painter.font(), dpi);
    return *m_glyphs;
}

void TQRLabel::print(QPainter &painter, const TQRRect &band) const
{
    const TQRGlyphCache &glyphs = glyphsFor(painter);
    const QPaintDevice &device = *painter.device();
    QRectF box = Bounds.placedIn(band).onDevice(device);
    if (AutoSize)
        box.setWidth(glyphs.width(Caption));
    if (AlignToBand)
        box.moveLeft(AlignedLeft(band.onDevice(device), box.width(), Alignment));
    if (!Transparent)
        painter.fillRect(box, Color);

    // A fixed box shows the lines that fit its height; the first one always shows.
    const int lineCount = qMax(1, int(box.height() / glyphs.lineSpacing()));
    const QVector<TQRTextLine> lines = WordWrap
        ? WrappedLines(Caption, glyphs, box.width(), lineCount)
        : QVector<TQRTextLine> {{Caption, glyphs.width(Caption)}};
    if (painter.pen() != QPen(FontColor))
        painter.setPen(FontColor);
    qreal baseline = box.top() + glyphs.ascent();
    for (const TQRTextLine &line : lines) {
        glyphs.draw(painter, QPointF(AlignedLeft(box, line.Width, Alignment), baseline), line.Text);
        baseline += glyphs.lineSpacing();
    }
}
