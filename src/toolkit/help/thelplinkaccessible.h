#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class THelpBrowser;

// One link of the help page for a screen reader: role link, its text as name, its target as
// description, and a press action that follows it. Valid while its page is the one shown.
class THelpLinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    THelpLinkAccessible(THelpBrowser *browser, int index);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<THelpBrowser> m_browser;
    int m_index;
    int m_generation;
};
