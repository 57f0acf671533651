/*
 * A link label that draws itself in one of two looks and opens its target by mouse or keyboard.
 * Entering and leaving flip m_hovered, from which painting picks font, colour, vertical placement
 * and caption together. A left click and Enter both end in open().
 */
#include "tasurllabel.h"

#include "enterkey.h"
#include "focusframe.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

TAsUrlLabel::TAsUrlLabel(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab only; a click opens the link without taking the focus.
    setFocusPolicy(Qt::TabFocus);
}

void TAsUrlLabel::open()
{
    // Blanks around the stored address are dropped before it is parsed.
    QDesktopServices::openUrl(QUrl(Url.trimmed()));
}

void TAsUrlLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Drawn before the text, so that the frame's tint lies under the letters.
    if (hasFocus())
        DrawFocusFrame(painter, rect(), palette());
    painter.setFont(m_hovered ? HoverFont : font());
    painter.setPen(m_hovered ? HoverFontColor : FontColor);
    const Qt::Alignment placement = m_hovered ? HoverLayout : Layout;
    // The painter clips to the box: a long text is cut there, not elided.
    painter.drawText(rect(), int(Qt::AlignLeft | placement | Qt::TextSingleLine),
        m_hovered ? HoverCaption : Caption);
}

void TAsUrlLabel::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void TAsUrlLabel::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void TAsUrlLabel::setHovered(bool hovered)
{
    m_hovered = hovered;
    repaint();
}

void TAsUrlLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the label and released outside opens nothing, since the release still
    // arrives here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
    QWidget::mouseReleaseEvent(event);
}

void TAsUrlLabel::keyPressEvent(QKeyEvent *event)
{
    if (!IsEnterKey(event)) {
        // The base class leaves other keys unaccepted, so they can travel on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    // Repeats of a held Enter are accepted too, which keeps them from reaching the parent.
    event->accept();
    // A held key opens the target once.
    if (!event->isAutoRepeat())
        open();
}
