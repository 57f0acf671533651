#pragma once

#include <QAccessibleWidget>

class TEStatusBar;

// What a screen reader sees of the status bar: a status bar whose text is the status text,
// then the date, then the time. Only a new status text is announced, never the clock.
class TEStatusBarAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TEStatusBarAccessible(TEStatusBar *bar);

    // The factory Qt asks for the status bar's interface.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface: a read-only text without selection or caret.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    using QAccessibleWidget::text;

private:
    const TEStatusBar *bar() const;
};
