#pragma once

#include <QObject>

class TListView;
class TEStatusBar;

// The printed file list report: fed one row at a time from the file list, titled by the
// status text.
class TQuickReportRedure : public QObject
{
    Q_OBJECT
public:
    TQuickReportRedure(TListView *list, TEStatusBar *status, QObject *parent = nullptr);

    void Print();

private:
    TListView *m_list;
    TEStatusBar *m_status;
};
