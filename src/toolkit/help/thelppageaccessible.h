#pragma once

#include <QAccessibleWidget>

#include <vector>

class THelpBrowser;

// What a screen reader sees of the help page: a document named by the page's title, its text
// read-only, whose children are the page's links (see THelpLinkAccessible). Qt's own view of a text
// browser is an unnamed label without links: its bridge to AT-SPI has no hypertext interface.
class THelpPageAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit THelpPageAccessible(THelpBrowser *browser);
    ~THelpPageAccessible() override;

    // The factory Qt asks for the help page's interface.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    void *interface_cast(QAccessible::InterfaceType type) override;

    // The interface of the page's link of that index, made once for the page shown.
    QAccessibleInterface *link(int index) const;

    // The page's text, read only; the selection is where the keyboard has reached.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override;
    void setCursorPosition(int) override { }
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    THelpBrowser *browser() const;
    // Forgets the links' interfaces once the page they belonged to is gone.
    void renew() const;

    mutable std::vector<QAccessible::Id> m_links;
    mutable int m_generation = -1;
};
