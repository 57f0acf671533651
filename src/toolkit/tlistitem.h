#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One row of a report-style list: the caption shown in the first column, one text per
// further column, and the index of the row's small icon in the list's image list.
struct TListItem
{
    QString Caption;
    QStringList SubItems;
    int ImageIndex = -1;
    // The file's name as the file system spells it, kept only where the Caption cannot give it
    // back (bytes that are not UTF-8, control characters shown as "?").
    QByteArray FileName;

    // The bytes that order rows whose Captions compare equal.
    QByteArray nameBytes() const { return FileName.isEmpty() ? Caption.toUtf8() : FileName; }
};

// One column of a report-style list.
struct TListColumn
{
    QString Caption;
    int Width = 0;
    Qt::Alignment Alignment = Qt::AlignLeft;
};
