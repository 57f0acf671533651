#include "thelpfocusframe.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTabBar>

namespace {

// Two pixels, as the main window's controls show their focus.
constexpr int BandWidth = 2;
// The highlight colour darkened: the plain one, over the grey borders that the style gives the
// tool buttons, fields and lists, changes them by 1.6:1 only; darkened thus, by 3.4:1 against
// those borders and 6:1 or more against the window's and the lists' backgrounds.
constexpr int Darker = 160;

// The box of the control that shows the focus, in the control's coordinates.
QRect FocusBox(const QWidget *control)
{
    if (const auto *tabs = qobject_cast<const QTabBar *>(control))
        if (tabs->currentIndex() >= 0)
            return tabs->tabRect(tabs->currentIndex());
    return control->rect();
}

} // namespace

THelpFocusFrame::THelpFocusFrame(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("HelpFocusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
}

void THelpFocusFrame::follow(QWidget *focused)
{
    if (m_framed)
        m_framed->removeEventFilter(this);
    m_framed = focused && focused != parentWidget() && focused->window() == parentWidget()
        ? focused
        : nullptr;
    if (m_framed)
        m_framed->installEventFilter(this);
    place();
}

bool THelpFocusFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_framed) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Paint: // a tab bar's current tab moves without the bar moving
            place();
            break;
        default:
            break;
        }
    }
    return false;
}

void THelpFocusFrame::place()
{
    if (!m_framed || !m_framed->isVisible()) {
        hide();
        return;
    }
    const QRect box = FocusBox(m_framed);
    const QRect placed(m_framed->mapTo(parentWidget(), box.topLeft()), box.size());
    if (geometry() != placed)
        setGeometry(placed);
    // Raising repaints what lies under the band, the control among it: only when needed, or
    // each of the control's paints would bring another.
    if (parentWidget()->children().constLast() != this)
        raise();
    show();
}

void THelpFocusFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor colour = palette().color(QPalette::Active, QPalette::Highlight).darker(Darker);
    painter.setPen(QPen(colour, BandWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // A pen as wide as the band, centred half its width inside, keeps the band in the box.
    const qreal inset = BandWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}
