#include "tqrshape.h"

#include <QPainter>
#include <QTransform>

namespace {

constexpr double OutlineWidthMm = 0.1;

} // namespace

TQRShape::TQRShape(TQRBand *band)
    : TQRPrintable(band)
{
}

void TQRShape::print(QPainter &painter, const QTransform &toDevice, const QRectF &bandMm) const
{
    painter.setPen(QPen(Qt::black, toDevice.m11() * OutlineWidthMm));
    painter.setBrush(BrushColor);
    painter.drawRect(toDevice.mapRect(Bounds.translated(bandMm.topLeft())));
}
