#include "tquickreportredure.h"

#include "testatusbar.h"
#include "tlistview.h"

TQuickReportRedure::TQuickReportRedure(TListView *list, TEStatusBar *status, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_status(status)
{
}

void TQuickReportRedure::Print() {}
