#pragma once

#include "tqrrect.h"

#include <QObject>

class QPainter;
class TQRBand;

// A control of a report band: a box placed from the band's top-left corner, drawn each time
// its band is printed.
class TQRPrintable : public QObject
{
    Q_OBJECT
public:
    explicit TQRPrintable(TQRBand *band);

    // Left, top, width and height from the band's top-left corner.
    TQRRect Bounds;

    // Draws the control for its band standing at band on the sheet.
    virtual void print(QPainter &painter, const TQRRect &band) const = 0;
};
