/*
 * Presents the status bar to assistive tools as read-only text. Qt obtains the object through
 * create() and finds its text side through interface_cast(). Nothing is cached: length and content
 * are both taken from the bar's wholeText() at each call, so they follow the clock.
 */
#include "t_estatusbaraccessible.h"

#include "t_estatusbar.h"

TEStatusBarAccessible::TEStatusBarAccessible(TEStatusBar *bar)
    : QAccessibleWidget(bar, QAccessible::StatusBar)
{
}

QAccessibleInterface *TEStatusBarAccessible::create(const QString &className, QObject *object)
{
    // The exact class name is what makes the static_cast valid; null lets Qt go on to other
    // factories.
    if (className == QLatin1String(TEStatusBar::staticMetaObject.className()))
        return new TEStatusBarAccessible(static_cast<TEStatusBar *>(object));
    return nullptr;
}

const TEStatusBar *TEStatusBarAccessible::bar() const
{
    return static_cast<const TEStatusBar *>(object());
}

void *TEStatusBarAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Without this answer Qt would see a plain widget and never ask for the text.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void TEStatusBarAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString TEStatusBarAccessible::text(int startOffset, int endOffset) const
{
    // The end offset is exclusive: 2 and 5 give the three characters at 2, 3 and 4.
    return bar()->wholeText().mid(startOffset, endOffset - startOffset);
}

int TEStatusBarAccessible::characterCount() const
{
    return int(bar()->wholeText().size());
}

QRect TEStatusBarAccessible::characterRect(int) const
{
    return {};
}

int TEStatusBarAccessible::offsetAtPoint(const QPoint &) const
{
    // -1 means that no character is found at the point.
    return -1;
}

QString TEStatusBarAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    // No formatting is reported, and the range is left empty at the asked offset.
    return {};
}
