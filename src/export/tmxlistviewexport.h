#pragma once

#include "tmxcustomexport.h"

#include <QPointer>

class TListView;

// The export engine's data source for a list view: column 0 is each row's Caption, column k
// from 1 on its SubItems entry k-1.
class TmxListViewExport : public TmxCustomExport
{
    Q_OBJECT
public:
    explicit TmxListViewExport(QObject *parent = nullptr);

    // The list whose rows are exported; cleared when that list is destroyed.
    QPointer<TListView> ListView;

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
};
