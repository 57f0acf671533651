#pragma once

#include <QAccessibleWidget>

class QDialog;

// What a screen reader sees of a dialog whose texts are placed by hand, one over another in
// the order they are drawn: its children in reading order, top to bottom, then left to right
// on one line. A dialog asks for it with Q_CLASSINFO("AccessibleChildOrder", "reading").
class TReadingOrderAccessible : public QAccessibleWidget
{
public:
    explicit TReadingOrderAccessible(QDialog *dialog);

    // The factory Qt asks for a dialog's interface.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    QWidgetList readingOrder() const;
};
