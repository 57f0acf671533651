#include "twindowplace.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// A window manager answers within a few milliseconds; one that has died never does, and the
// window must not wait longer than a user would notice.
constexpr int FrameAnswerWait = 100;

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template<typename T> using Reply = std::unique_ptr<T, FreeReply>;

struct Disconnect
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

// Qt's own connection to the X server; none on another platform (offscreen, Wayland).
xcb_connection_t *QtConnection()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The frame a window manager gives or will give the window, as it wrote it on the window.
std::optional<QMargins> FrameExtents(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto *sides = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // Written left, right, top, bottom.
    return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
}

// Whether the running window manager lists the request among those it answers.
bool Supports(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t request)
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection,
        xcb_get_property(
            connection, 0, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096),
        nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, request) != atoms + count;
}

// The window's root; the round trip also makes sure that the server has everything Qt sent
// about the window so far (its size hints and type), which the window manager reads.
xcb_window_t RootOf(xcb_connection_t *connection, xcb_window_t window)
{
    const Reply<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

bool IsPropertyChange(const xcb_generic_event_t *event, xcb_window_t window, xcb_atom_t atom)
{
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
    return change->window == window && change->atom == atom;
}

bool WaitForPropertyChange(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t atom)
{
    const QDeadlineTimer deadline(FrameAnswerWait);
    while (!xcb_connection_has_error(connection)) {
        while (const Reply<xcb_generic_event_t> event {xcb_poll_for_event(connection)}) {
            if (IsPropertyChange(event.get(), window, atom))
                return true;
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        pollfd socket {xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&socket, 1, int(left));
    }
    return false;
}

// Asks the window manager for the frame of a window it has not framed yet. Qt reads the
// events of its own connection on a thread of its own, so the answer is awaited on a
// connection of this function's own.
std::optional<QMargins> AskFrameExtents(xcb_connection_t *qt, xcb_window_t window)
{
    const xcb_window_t root = RootOf(qt, window);
    const xcb_atom_t request = Atom(qt, "_NET_REQUEST_FRAME_EXTENTS");
    if (root == XCB_WINDOW_NONE || !Supports(qt, root, request))
        return std::nullopt;
    const std::unique_ptr<xcb_connection_t, Disconnect> own(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(own.get()))
        return std::nullopt;
    const xcb_atom_t extents = Atom(own.get(), "_NET_FRAME_EXTENTS");
    const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(own.get(), window, XCB_CW_EVENT_MASK, &propertyChanges);

    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(own.get(), 0, root,
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char *>(&message));
    xcb_flush(own.get());
    if (!WaitForPropertyChange(own.get(), window, extents))
        return std::nullopt;
    return FrameExtents(own.get(), window);
}

} // namespace

QPoint TWindowPlace::CentredPlace(const QRect &over, const QSize &size)
{
    const int left = over.left() + (over.width() - size.width()) / 2;
    const int top = over.top() + (over.height() - size.height()) / 2;
    return QPoint(qMax(0, left), qMax(0, top));
}

QRectF TWindowPlace::OuterRect(const QWidget *window)
{
    xcb_connection_t *qt = QtConnection();
    if (!qt)
        return window->frameGeometry();
    // Qt's own frame is known only some time after the window manager framed the window.
    const WId id = window->internalWinId();
    const QMarginsF frame
        = id ? FrameExtents(qt, xcb_window_t(id)).value_or(QMargins()) : QMargins();
    // The frame is in the screen's pixels, the window's geometry in Qt's scaled ones.
    return QRectF(window->geometry()).marginsAdded(frame / window->devicePixelRatioF());
}

void TWindowPlace::MoveOuterTo(QWidget *window, const QPointF &corner)
{
    const QMargins frame = FrameAhead(window);
    PlaceFrame(window, frame, (corner * window->devicePixelRatioF()).toPoint());
}

void TWindowPlace::CentreOver(QWidget *window, const QRectF &over)
{
    const QMargins frame = FrameAhead(window);
    const qreal ratio = window->devicePixelRatioF();
    const QRect screenOver = QRectF(over.topLeft() * ratio, over.size() * ratio).toRect();
    const QSize screenSize = (QSizeF(window->size()) * ratio).toSize().grownBy(frame);
    PlaceFrame(window, frame, CentredPlace(screenOver, screenSize));
}

void TWindowPlace::PlaceFrame(QWidget *window, const QMargins &frame, const QPoint &corner)
{
    // The client area is placed, not the frame: Qt then asks the window manager to keep the
    // client where it is and to draw the frame around it. The place is worked out in the
    // screen's pixels, the frame's, and rounded to Qt's scaled ones once, here.
    const QPoint client = corner + QPoint(frame.left(), frame.top());
    window->setGeometry(
        QRect((QPointF(client) / window->devicePixelRatioF()).toPoint(), window->size()));
    // A window shown again at a place Qt believes it still has is not moved by Qt; scaled, the
    // window manager then put it where it liked. The X window itself is told, to the pixel.
    if (xcb_connection_t *qt = QtConnection()) {
        const uint32_t place[] = {uint32_t(client.x()), uint32_t(client.y())};
        xcb_configure_window(
            qt, xcb_window_t(window->winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        xcb_flush(qt);
    }
}

QMargins TWindowPlace::FrameAhead(QWidget *window)
{
    const auto id = xcb_window_t(window->winId());
    if (xcb_connection_t *qt = QtConnection())
        return AskFrameExtents(qt, id).value_or(QMargins());
    const QMarginsF scaled = window->windowHandle()->frameMargins();
    return (scaled * window->devicePixelRatioF()).toMargins();
}
