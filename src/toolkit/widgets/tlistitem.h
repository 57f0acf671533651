#pragma once

#include <QString>
#include <QStringList>

// One row of a report-style list: the caption shown in the first column, one text per
// further column, and the index of the row's small icon in the list's image list.
struct TListItem
{
    QString Caption;
    QStringList SubItems;
    int ImageIndex = -1;
};

// One column of a report-style list.
struct TListColumn
{
    QString Caption;
    int Width = 0;
    Qt::Alignment Alignment = Qt::AlignLeft;
};
