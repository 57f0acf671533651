#pragma once

#include <QAccessibleWidget>

class TGPanel;

// What a screen reader sees of the gradient band, which holds the program's commands: a tool
// bar, named as the window names it, whose children are the controls it shows. A control kept
// hidden in it (state, not a control) is not there for a reader at all.
class TGPanelAccessible : public QAccessibleWidget
{
public:
    explicit TGPanelAccessible(TGPanel *panel);

    // The factory Qt asks for a band's interface.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
};
