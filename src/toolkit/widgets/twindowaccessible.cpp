#include "twindowaccessible.h"

#include <QWidget>

TWindowAccessible::TWindowAccessible(QWidget *window)
    : QAccessibleWidget(window, QAccessible::Window)
{
}

QAccessibleInterface *TWindowAccessible::create(const QString &className, QObject *object)
{
    // Asked for the class names of an object from its own up: a class of Qt's with a role of
    // its own (a view, a dialog, a menu) has answered before QWidget is reached.
    if (className != QLatin1String("QWidget"))
        return nullptr;
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || widget->windowType() != Qt::Window)
        return nullptr;
    return new TWindowAccessible(widget);
}
