#include "t_estatusbaraccessible.h"

#include "t_estatusbar.h"

namespace {

const QString Separator = QStringLiteral(" ");

} // namespace

TEStatusBarAccessible::TEStatusBarAccessible(TEStatusBar *bar)
    : QAccessibleWidget(bar, QAccessible::StatusBar)
{
}

QAccessibleInterface *TEStatusBarAccessible::create(const QString &className, QObject *object)
{
    if (className == QLatin1String(TEStatusBar::staticMetaObject.className()))
        return new TEStatusBarAccessible(static_cast<TEStatusBar *>(object));
    return nullptr;
}

QString TEStatusBarAccessible::wholeText(const TEStatusBar *bar)
{
    QStringList parts {bar->Caption(), bar->dateText(), bar->timeText()};
    parts.removeAll(QString());
    return parts.join(Separator);
}

void TEStatusBarAccessible::announce(TEStatusBar *bar)
{
    // One insertion of the whole text: Qt's bridge turns a replacement into a removal and
    // an insertion, two events for one change. A reader reads the text anew either way.
    QAccessibleTextInsertEvent event(bar, 0, wholeText(bar));
    QAccessible::updateAccessibility(&event);
}

const TEStatusBar *TEStatusBarAccessible::bar() const
{
    return static_cast<const TEStatusBar *>(object());
}

void *TEStatusBarAccessible::interface_cast(QAccessible::InterfaceType type)
{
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
    return wholeText(bar()).mid(startOffset, endOffset - startOffset);
}

int TEStatusBarAccessible::characterCount() const
{
    return int(wholeText(bar()).size());
}

QRect TEStatusBarAccessible::characterRect(int) const
{
    return {};
}

int TEStatusBarAccessible::offsetAtPoint(const QPoint &) const
{
    return -1;
}

QString TEStatusBarAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return {};
}
