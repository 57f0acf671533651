#include "timagebutton.h"

#include "enterkey.h"
#include "focusframe.h"

#include <QIcon>
#include <QPainter>

namespace {

// Room around the picture and caption for the focus frame, so it covers neither.
constexpr int FrameMargin = 2;

bool IsRunKey(const QKeyEvent *event)
{
    return IsEnterKey(event)
        || (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier);
}

} // namespace

TImageButton::TImageButton(QWidget *parent)
    : QAbstractButton(parent)
{
    // Reached by Tab only: a click runs the command without taking the focus from the list.
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
}

void TImageButton::setBoxes(const QRect &picture, const QRect &caption)
{
    const QRect box
        = picture.united(caption).adjusted(-FrameMargin, -FrameMargin, FrameMargin, FrameMargin);
    setGeometry(box);
    m_picture = picture.translated(-box.topLeft());
    m_caption = caption.translated(-box.topLeft());
}

void TImageButton::setPicture(const QString &resource)
{
    m_pixmap = QIcon(resource).pixmap(m_picture.size());
    update();
}

void TImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (hasFocus())
        DrawFocusFrame(painter, rect(), palette());
    // Held down, the picture sinks by a pixel, as a pressed button does.
    const QPoint sunk = isDown() ? QPoint(1, 1) : QPoint();
    painter.drawPixmap(m_picture.topLeft() + sunk, m_pixmap);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(m_caption, Qt::AlignCenter, text());
}

bool TImageButton::hitButton(const QPoint &pos) const
{
    return m_picture.contains(pos);
}

void TImageButton::keyPressEvent(QKeyEvent *event)
{
    if (!IsRunKey(event)) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat() || m_heldKey != 0)
        return;
    m_heldKey = event->key();
    setDown(true);
}

void TImageButton::keyReleaseEvent(QKeyEvent *event)
{
    if (m_heldKey == 0 || event->key() != m_heldKey) {
        QAbstractButton::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat())
        return;
    m_heldKey = 0;
    // Escape pressed meanwhile let the button up: its release then runs nothing.
    if (!isDown())
        return;
    setDown(false);
    click();
}

void TImageButton::focusOutEvent(QFocusEvent *event)
{
    // A key let go elsewhere runs nothing here.
    m_heldKey = 0;
    QAbstractButton::focusOutEvent(event);
}

void TImageButton::mouseMoveEvent(QMouseEvent *event)
{
    showCursorAt(event->position().toPoint());
    QAbstractButton::mouseMoveEvent(event);
}

void TImageButton::showCursorAt(const QPoint &pos)
{
    // The hand is shown over the picture only: the caption takes no click.
    if (hitButton(pos))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}
