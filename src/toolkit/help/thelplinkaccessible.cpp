/*
 * Answers a screen reader's questions about one link by looking it up in the browser's list at
 * each call, so no copy of its text or position can go stale. The generation taken at construction
 * ties the object to one document. Once the browser shows another, the text and the box come back
 * empty, the state says invalid and a press does nothing.
 */
#include "thelplinkaccessible.h"

#include "thelpbrowser.h"

#include <QTextCursor>
#include <QWidget>
#include <QWindow>

THelpLinkAccessible::THelpLinkAccessible(THelpBrowser *browser, int index)
    : m_browser(browser)
    , m_index(index)
    , m_generation(browser->generation())
{
}

bool THelpLinkAccessible::isValid() const
{
    // The browser comes first, as it may be destroyed while this object is still held. The
    // generation matters as much as the index, since link 3 of a newer page would be another link.
    return m_browser && m_browser->generation() == m_generation
        && m_index < m_browser->links().size();
}

QWindow *THelpLinkAccessible::window() const
{
    return m_browser ? m_browser->window()->windowHandle() : nullptr;
}

QAccessibleInterface *THelpLinkAccessible::parent() const
{
    return m_browser ? QAccessible::queryAccessibleInterface(m_browser.data()) : nullptr;
}

QString THelpLinkAccessible::text(QAccessible::Text type) const
{
    if (!isValid())
        return QString();
    const THelpLink &link = m_browser->links().at(m_index);
    switch (type) {
    case QAccessible::Name:
        return link.Text;
    case QAccessible::Description:
        return link.Target.toString();
    default:
        return QString();
    }
}

QRect THelpLinkAccessible::rect() const
{
    if (!isValid())
        return QRect();
    const THelpLink &link = m_browser->links().at(m_index);
    QTextCursor cursor(m_browser->document());
    // The box joins the caret's boxes at the link's two ends, in viewport coordinates until the
    // return maps it to the screen.
    cursor.setPosition(link.Start);
    QRect box = m_browser->cursorRect(cursor);
    cursor.setPosition(link.End);
    box = box.united(m_browser->cursorRect(cursor));
    return QRect(m_browser->viewport()->mapToGlobal(box.topLeft()), box.size());
}

QAccessible::State THelpLinkAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.linked = true;
    state.focused = m_browser->hasFocus() && m_browser->focusedLink() == m_index;
    return state;
}

void *THelpLinkAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList THelpLinkAccessible::actionNames() const
{
    return {pressAction()};
}

void THelpLinkAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction() && isValid())
        m_browser->pressLink(m_index);
}
