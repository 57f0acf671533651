/*
 * Paints a left-to-right gradient over the whole widget, then has QFrame draw the raised frame
 * over it.
 */
#include "tgpanel.h"

#include <QLinearGradient>
#include <QPainter>

TGPanel::TGPanel(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void TGPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, palette().color(QPalette::Button));
    painter.fillRect(rect(), gradient);
    // Ended first: QFrame opens its own painter on this same widget.
    painter.end();
    QFrame::paintEvent(event);
}
