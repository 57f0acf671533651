#include "tmxlistviewexport.h"

#include "tlistview.h"

TmxListViewExport::TmxListViewExport(QObject *parent)
    : TmxCustomExport(parent)
{
}
