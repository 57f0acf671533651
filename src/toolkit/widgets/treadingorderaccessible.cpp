/*
 * Gives a screen reader the children of a dialog sorted by their position, for dialogs whose class
 * info asks for it. create() picks those dialogs and leaves other objects to Qt. The child methods
 * each sort the shown children anew, so an index holds only until a child is moved, shown or
 * hidden.
 */
#include "treadingorderaccessible.h"

#include "shownchildren.h"

#include <QDialog>
#include <QMetaClassInfo>

#include <algorithm>

namespace {

const char OrderKey[] = "AccessibleChildOrder";
const char ReadingOrder[] = "reading";

bool AsksReadingOrder(const QObject *object)
{
    // The lookup also searches the base classes, so a subclass inherits the setting.
    const QMetaObject *meta = object->metaObject();
    const int info = meta->indexOfClassInfo(OrderKey);
    return info >= 0 && qstrcmp(meta->classInfo(info).value(), ReadingOrder) == 0;
}

} // namespace

TReadingOrderAccessible::TReadingOrderAccessible(QDialog *dialog)
    : QAccessibleWidget(dialog, QAccessible::Dialog)
{
}

QAccessibleInterface *TReadingOrderAccessible::create(const QString &className, QObject *object)
{
    // Asked once for the object's own class, then for those it derives from.
    if (className != QLatin1String(object->metaObject()->className()) || !AsksReadingOrder(object))
        return nullptr;
    auto *dialog = qobject_cast<QDialog *>(object);
    return dialog ? new TReadingOrderAccessible(dialog) : nullptr;
}

QWidgetList TReadingOrderAccessible::readingOrder() const
{
    QWidgetList children = ShownChildren(widget());
    // Children at (10,40), (200,12) and (10,12) come out as (10,12), (200,12), (10,40); two at the
    // same point keep the order ShownChildren() gave.
    std::stable_sort(children.begin(), children.end(), [](const QWidget *a, const QWidget *b) {
        const QPoint first = a->geometry().topLeft();
        const QPoint second = b->geometry().topLeft();
        return first.y() != second.y() ? first.y() < second.y() : first.x() < second.x();
    });
    return children;
}

int TReadingOrderAccessible::childCount() const
{
    return int(readingOrder().size());
}

QAccessibleInterface *TReadingOrderAccessible::child(int index) const
{
    const QWidgetList children = readingOrder();
    if (index < 0 || index >= children.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int TReadingOrderAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    // An object that is no widget casts to null, which is not found and gives -1.
    return int(readingOrder().indexOf(qobject_cast<QWidget *>(child->object())));
}
