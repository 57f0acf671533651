#pragma once

class QEvent;
class QPainter;
class QPalette;
class QRect;
class QWidget;

// The one look of the keyboard focus on the program's own controls and views: a band in the
// highlight colour just inside the box, plain on any background, with a light tint within.
void DrawFocusFrame(QPainter &painter, const QRect &box, const QPalette &palette);

// Draws the focus frame over an item view's own border once the view has painted it, for a
// paint event of the view itself while it has the focus (its viewport covers the rest).
void DrawViewFocusFrame(QWidget *view, const QEvent *event);
