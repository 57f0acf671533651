#pragma once

#include <QObject>
#include <QRectF>

class QPainter;
class QTransform;
class TQRBand;

// A control of a report band: a box placed in millimetres from the band's top-left corner,
// drawn each time its band is printed.
class TQRPrintable : public QObject
{
    Q_OBJECT
public:
    explicit TQRPrintable(TQRBand *band);

    // Left, top, width and height in millimetres from the band's top-left corner.
    QRectF Bounds;

    // Draws the control for a band that stands at bandMm on the sheet; toDevice turns
    // millimetres into the painter's device units.
    virtual void print(
        QPainter &painter, const QTransform &toDevice, const QRectF &bandMm) const = 0;
};
