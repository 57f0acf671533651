/*
 * Shows a centred picture and emits clicked when the left button is released within its bounds.
 */
#include "timage.h"

#include <QIcon>
#include <QMouseEvent>

TImage::TImage(QWidget *parent)
    : QLabel(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAlignment(Qt::AlignCenter);
}

void TImage::setPicture(const QString &resource)
{
    // Uses the size of the moment: size the widget first, as a later resize renders nothing anew.
    setPixmap(QIcon(resource).pixmap(size()));
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}
