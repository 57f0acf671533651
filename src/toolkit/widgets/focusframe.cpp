#include "focusframe.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QWidget>

namespace {

constexpr int FrameWidth = 2;
constexpr int TintAlpha = 40;

} // namespace

void DrawFocusFrame(QPainter &painter, const QRect &box, const QPalette &palette)
{
    const QColor colour = palette.color(QPalette::Active, QPalette::Highlight);
    QColor tint = colour;
    tint.setAlpha(TintAlpha);
    painter.save();
    painter.fillRect(box, tint);
    painter.setPen(QPen(colour, FrameWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // A pen as wide as the band, centred half its width inside, keeps the band in the box.
    const qreal inset = FrameWidth / 2.0;
    painter.drawRect(QRectF(box).adjusted(inset, inset, -inset, -inset));
    painter.restore();
}

void DrawViewFocusFrame(QWidget *view, const QEvent *event)
{
    if (event->type() != QEvent::Paint || !view->hasFocus())
        return;
    QPainter painter(view);
    DrawFocusFrame(painter, view->rect(), view->palette());
}
