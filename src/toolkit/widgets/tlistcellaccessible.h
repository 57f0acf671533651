#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class TListView;

// A cell of the file list as a screen reader sees it, or a column's header (row -1): its text,
// its place on the screen, and for a cell its row's selection and its column's header.
class TListCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    TListCellAccessible(TListView *view, int row, int column);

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
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTableCellInterface
    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    // Its row, -1 for a header, and its column.
    int row() const { return m_row; }
    int column() const { return m_column; }

private:
    bool isHeader() const { return m_row < 0; }

    QPointer<TListView> m_view;
    int m_row;
    int m_column;
};
