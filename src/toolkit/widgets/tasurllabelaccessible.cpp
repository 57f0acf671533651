/*
 * Presents a link label to screen readers: the factory wraps the label, and each request for a
 * text or the press action goes straight to that label.
 */
#include "tasurllabelaccessible.h"

#include "tasurllabel.h"

TAsUrlLabelAccessible::TAsUrlLabelAccessible(TAsUrlLabel *label)
    : QAccessibleWidget(label, QAccessible::Link)
{
}

QAccessibleInterface *TAsUrlLabelAccessible::create(const QString &className, QObject *object)
{
    // Qt asks again with the names of an object's base classes, so a match means a label or a
    // class derived from it, and the cast holds.
    if (className == QLatin1String(TAsUrlLabel::staticMetaObject.className()))
        return new TAsUrlLabelAccessible(static_cast<TAsUrlLabel *>(object));
    return nullptr;
}

TAsUrlLabel *TAsUrlLabelAccessible::label() const
{
    return static_cast<TAsUrlLabel *>(object());
}

QString TAsUrlLabelAccessible::text(QAccessible::Text type) const
{
    switch (type) {
    case QAccessible::Name:
        return label()->Caption;
    case QAccessible::Description:
    case QAccessible::Value:
        // Trimmed as open() trims it.
        return label()->Url.trimmed();
    default:
        return QAccessibleWidget::text(type);
    }
}

QStringList TAsUrlLabelAccessible::actionNames() const
{
    return QStringList(pressAction()) + QAccessibleWidget::actionNames();
}

void TAsUrlLabelAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction())
        label()->open();
    else
        QAccessibleWidget::doAction(actionName);
}
