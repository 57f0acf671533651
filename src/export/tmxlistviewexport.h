#pragma once

#include "tmxcustomexport.h"

#include <QPointer>

class TListView;

// The export engine's data source for a list view.
class TmxListViewExport : public TmxCustomExport
{
    Q_OBJECT
public:
    explicit TmxListViewExport(QObject *parent = nullptr);

    QPointer<TListView> ListView;
};
