#include "thelppageaccessible.h"

#include "thelpbrowser.h"
#include "thelplinkaccessible.h"

THelpPageAccessible::THelpPageAccessible(THelpBrowser *browser)
    : QAccessibleWidget(browser, QAccessible::Document)
{
}

THelpPageAccessible::~THelpPageAccessible()
{
    for (const QAccessible::Id id : m_links)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *THelpPageAccessible::create(const QString &className, QObject *object)
{
    if (className == QLatin1String(THelpBrowser::staticMetaObject.className()))
        return new THelpPageAccessible(static_cast<THelpBrowser *>(object));
    return nullptr;
}

THelpBrowser *THelpPageAccessible::browser() const
{
    return static_cast<THelpBrowser *>(object());
}

QString THelpPageAccessible::text(QAccessible::Text type) const
{
    switch (type) {
    case QAccessible::Name:
        return browser()->title();
    case QAccessible::Value:
        return browser()->toPlainText();
    default:
        return QAccessibleWidget::text(type);
    }
}

void THelpPageAccessible::renew() const
{
    if (m_generation == browser()->generation())
        return;
    for (const QAccessible::Id id : m_links)
        QAccessible::deleteAccessibleInterface(id);
    m_links.assign(browser()->links().size(), 0);
    m_generation = browser()->generation();
}

int THelpPageAccessible::childCount() const
{
    renew();
    return int(m_links.size());
}

QAccessibleInterface *THelpPageAccessible::link(int index) const
{
    renew();
    if (index < 0 || index >= int(m_links.size()))
        return nullptr;
    if (!m_links[index])
        m_links[index]
            = QAccessible::registerAccessibleInterface(new THelpLinkAccessible(browser(), index));
    return QAccessible::accessibleInterface(m_links[index]);
}

QAccessibleInterface *THelpPageAccessible::child(int index) const
{
    return link(index);
}

int THelpPageAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    renew();
    for (int index = 0; index < int(m_links.size()); ++index)
        if (m_links[index] && QAccessible::accessibleInterface(m_links[index]) == child)
            return index;
    return -1;
}

QAccessibleInterface *THelpPageAccessible::childAt(int x, int y) const
{
    for (int index = 0; index < childCount(); ++index) {
        QAccessibleInterface *found = link(index);
        if (found->rect().contains(x, y))
            return found;
    }
    return nullptr;
}
