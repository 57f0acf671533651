/*
 * Draws a box converted from sheet lengths to the dots of the painter's device.
 */
#include "tqrshape.h"

#include <QPainter>

namespace {

constexpr TQRLength OutlineWidth = 0.1_mm;

} // namespace

TQRShape::TQRShape(TQRBand *band)
    : TQRPrintable(band)
{
}

void TQRShape::print(QPainter &painter, const TQRRect &band) const
{
    const QPaintDevice &device = *painter.device();
    // At 1200 dpi the 0.1 mm outline is 10 * 1200 / 2540, about 4.7 dots.
    painter.setPen(QPen(Qt::black, OutlineWidth.dots(device.logicalDpiX())));
    painter.setBrush(BrushColor);
    painter.drawRect(Bounds.placedIn(band).onDevice(device));
}
