#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QRectF>

class QWidget;

// Places top-level windows by their outer frame, the rectangle the user sees, before they
// appear: under a window manager the frame is learnt ahead from it, on a bare X server there
// is none. Places are in Qt's scaled pixels, as widgets' geometry; the frame a window manager
// draws is in the screen's, so a scaled place is worked out in the screen's pixels.
class TWindowPlace
{
public:
    // Where a window of the given outer size stands centred over another window's outer
    // rectangle: each half rounded toward zero, a negative coordinate taken as 0.
    static QPoint CentredPlace(const QRect &over, const QSize &size);

    // The outer rectangle of a window that is shown: its client area and the frame around it.
    static QRectF OuterRect(const QWidget *window);

    // Puts a window that is not yet seen so that its outer top-left corner lies at the point.
    // Its size hints and window type must be final: the frame depends on them.
    static void MoveOuterTo(QWidget *window, const QPointF &corner);

    // Puts a window that is not yet seen centred over an outer rectangle, as CentredPlace says.
    static void CentreOver(QWidget *window, const QRectF &over);

private:
    // The frame the window will get, in the screen's pixels, asked of the window manager
    // before the window is mapped.
    static QMargins FrameAhead(QWidget *window);
    // Puts the window's outer corner at a point in the screen's pixels.
    static void PlaceFrame(QWidget *window, const QMargins &frame, const QPoint &corner);
};
