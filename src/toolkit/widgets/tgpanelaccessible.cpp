/*
 * Exposes the gradient panel to screen readers as a tool bar. Counting, fetching and finding a
 * child each build the ShownChildren list anew, so an index holds only until a control is shown or
 * hidden.
 */
#include "tgpanelaccessible.h"

#include "shownchildren.h"
#include "tgpanel.h"

TGPanelAccessible::TGPanelAccessible(TGPanel *panel)
    : QAccessibleWidget(panel, QAccessible::ToolBar)
{
}

QAccessibleInterface *TGPanelAccessible::create(const QString &className, QObject *object)
{
    if (className == QLatin1String(TGPanel::staticMetaObject.className()))
        return new TGPanelAccessible(static_cast<TGPanel *>(object));
    return nullptr;
}

int TGPanelAccessible::childCount() const
{
    return int(ShownChildren(widget()).size());
}

QAccessibleInterface *TGPanelAccessible::child(int index) const
{
    const QWidgetList shown = ShownChildren(widget());
    if (index < 0 || index >= shown.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(shown.at(index));
}

int TGPanelAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    // A widget that is not in the shown list gives -1, as a null child does.
    return int(ShownChildren(widget()).indexOf(qobject_cast<QWidget *>(child->object())));
}
