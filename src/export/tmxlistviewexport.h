#pragma once

#include "tmxcustomexport.h"

#include <QItemSelectionModel>
#include <QPointer>

class TListViewModel;

// The export engine's data source for a list's rows, with or without a window that shows
// them: column 0 is each row's Caption, column k from 1 on its SubItems entry k-1.
class TmxListViewExport : public TmxCustomExport
{
    Q_OBJECT
public:
    explicit TmxListViewExport(QObject *parent = nullptr);

    // The list whose rows are exported (the rows of ListView1, its model); cleared when that
    // list is destroyed.
    QPointer<TListViewModel> ListView;
    // The rows selected in the window that shows the list, where one does; without it no row
    // is selected.
    QPointer<QItemSelectionModel> Selection;

    void First() override;
    bool HasSource() const override;
    bool Eof() const override;
    bool IsColumnVisible(int column) const override;
    bool IsRowSelected(int row) const override;
    int GetMaxTextLength(int column) const override;
    QString GetColumnCaption(int column) const override;
    int GetColumnCount() const override;
    TmxValues GetRowValues() const override;
    int GetRowCount() override;

private:
    mutable QString m_joinedCaption; // the current row's, where it is of a subfolder
};
