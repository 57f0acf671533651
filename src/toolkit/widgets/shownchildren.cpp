/*
 * Filters the direct children only, leaving out plain objects and separate windows.
 */
#include "shownchildren.h"

#include <QWidget>

QWidgetList ShownChildren(const QWidget *parent)
{
    QWidgetList shown;
    for (QObject *child : parent->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        // Unlike isVisible(), isHidden() still lets a shown control count while an ancestor is
        // hidden.
        if (control && !control->isWindow() && !control->isHidden())
            shown.append(control);
    }
    return shown;
}
