/*
 * Presents the help page to Qt's accessibility layer as a document whose text and caret are read
 * from the browser at each call, while its links are kept as child interfaces. Those children are
 * made lazily: a slot per link holds a registered id, or 0 until the link is first asked for. The
 * methods that reach the slots from outside go through renew first, which compares generations and
 * empties the slots when the browser has moved to another document.
 */
#include "thelppageaccessible.h"

#include "thelpbrowser.h"
#include "thelplinkaccessible.h"

#include <QTextCursor>

THelpPageAccessible::THelpPageAccessible(THelpBrowser *browser)
    : QAccessibleWidget(browser, QAccessible::Document)
{
}

THelpPageAccessible::~THelpPageAccessible()
{
    // Registered interfaces belong to Qt's accessibility cache, so they are deleted through their
    // ids, never directly.
    for (const QAccessible::Id id : m_links)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *THelpPageAccessible::create(const QString &className, QObject *object)
{
    // Returning null for other class names lets Qt go on to its other factories.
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
    // The new page gets one empty slot per link; ids from the old page must be deleted before this
    // line, or they would be lost.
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
    // Slots still at 0 are passed over: a link never handed out cannot be the child asked about,
    // and need not be made for the search.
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

void *THelpPageAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast matters: the text interface is a second base, at another address than the object's
    // first, and the caller gets a bare void pointer.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void THelpPageAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    const QTextCursor cursor = browser()->textCursor();
    const bool any = selectionIndex == 0 && cursor.hasSelection();
    *startOffset = any ? cursor.selectionStart() : 0;
    *endOffset = any ? cursor.selectionEnd() : 0;
}

int THelpPageAccessible::selectionCount() const
{
    return browser()->textCursor().hasSelection() ? 1 : 0;
}

int THelpPageAccessible::cursorPosition() const
{
    return browser()->textCursor().position();
}

QString THelpPageAccessible::text(int startOffset, int endOffset) const
{
    const QString whole = browser()->toPlainText();
    // A negative end means the end of the text, and an end before the start gives nothing: in 10
    // characters, (3, -1) gives the last 7 and (8, 4) becomes (8, 8).
    startOffset = qBound(0, startOffset, int(whole.size()));
    endOffset
        = endOffset < 0 ? int(whole.size()) : qBound(startOffset, endOffset, int(whole.size()));
    return whole.mid(startOffset, endOffset - startOffset);
}

int THelpPageAccessible::characterCount() const
{
    return int(browser()->toPlainText().size());
}

QRect THelpPageAccessible::characterRect(int offset) const
{
    QTextCursor cursor(browser()->document());
    // The offset comes from outside and is held within the text; the position just after the last
    // character is allowed.
    cursor.setPosition(qBound(0, offset, characterCount()));
    const QRect box = browser()->cursorRect(cursor);
    return QRect(browser()->viewport()->mapToGlobal(box.topLeft()), box.size());
}

int THelpPageAccessible::offsetAtPoint(const QPoint &point) const
{
    return browser()->cursorForPosition(browser()->viewport()->mapFromGlobal(point)).position();
}

void THelpPageAccessible::scrollToSubstring(int startIndex, int)
{
    QTextCursor cursor(browser()->document());
    cursor.setPosition(qBound(0, startIndex, characterCount()));
    // Scrolling moves the browser's own caret, which also drops its selection.
    browser()->setTextCursor(cursor);
    browser()->ensureCursorVisible();
}

QString THelpPageAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return QString();
}
