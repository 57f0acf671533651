#pragma once

#include <QAccessibleWidget>

class TAsUrlLabel;

// What a screen reader sees of a link label: a link named by its caption, its target as the
// description, and a press action that opens it.
class TAsUrlLabelAccessible : public QAccessibleWidget
{
public:
    explicit TAsUrlLabelAccessible(TAsUrlLabel *label);

    // The factory Qt asks for a link label's interface.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    QString text(QAccessible::Text type) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    TAsUrlLabel *label() const;
};
