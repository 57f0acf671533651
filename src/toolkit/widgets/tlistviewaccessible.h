#pragma once

#include <QAccessibleWidget>
#include <QHash>

class QModelIndex;
class TListView;

// What a screen reader sees of the file list: a table of its columns' headers, then its rows'
// cells, row by row; no row headers, since the list shows none. The four headers are there
// before the first listing as after it.
//
// Qt's own table interface is not public, and it gives each row an empty header cell and no
// headers while the list is empty: this one is written on the public table interfaces.
class TListViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TListViewAccessible(TListView *view);
    ~TListViewAccessible() override;

    // The factory Qt asks for the list's interface.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    // The child index of a row's cell, or of a column's header for row -1, in a list of that
    // many columns.
    static int ChildIndex(int row, int column, int columns);
    TListView *view() const;

    void *interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return QString(); }
    int columnCount() const override;
    int rowCount() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

private:
    int childIndex(int row, int column) const { return ChildIndex(row, column, columnCount()); }
    // The cells screen readers were given, made when first asked for and registered with Qt,
    // which hands out their ids; forgotten when the rows change.
    void forgetCells();

    mutable QHash<int, QAccessible::Id> m_cells;
};
