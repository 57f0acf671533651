#include "forwardaccessibleevent.h"

#include <QAccessible>
#include <QWidget>

namespace {

bool IsTextChange(QAccessible::Event type)
{
    switch (type) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::ValueChanged:
    case QAccessible::NameChanged:
        return true;
    default:
        return false;
    }
}

bool IsKeptHidden(const QObject *object)
{
    const auto *control = qobject_cast<const QWidget *>(object);
    return control && !control->isWindow() && control->isHidden();
}

} // namespace

void ForwardAccessibleEvent(QAccessibleEvent *event)
{
    if (IsTextChange(event->type()) && IsKeptHidden(event->object()))
        return;
    // Qt reaches the screen readers itself when no handler is installed: the event is sent
    // again so, and this handler put back.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&ForwardAccessibleEvent);
}
