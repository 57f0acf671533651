#pragma once

#include "tqrlength.h"

#include <QPaintDevice>
#include <QRectF>

// A box of a report: a band on the sheet, or a control in its band.
struct TQRRect
{
    TQRLength Left;
    TQRLength Top;
    TQRLength Width;
    TQRLength Height;

    // The box, given from the top-left corner of outer, given from the sheet's corner.
    constexpr TQRRect placedIn(const TQRRect &outer) const
    {
        return {Left + outer.Left, Top + outer.Top, Width, Height};
    }

    // The box, placed on the sheet, in the dots of a device.
    QRectF onDevice(const QPaintDevice &device) const
    {
        return QRectF(Left.dots(device.logicalDpiX()), Top.dots(device.logicalDpiY()),
            Width.dots(device.logicalDpiX()), Height.dots(device.logicalDpiY()));
    }
};
