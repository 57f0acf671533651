#pragma once

#include <QByteArray>
#include <QtGlobal>

// What a listing could not read: the folder itself (error set, no entry counted), its subfolders,
// or entries whose details could not be read (their number, and the first of them in the folder's
// order, with its errno). Entries gone between the reading of the folder and of their details count
// for nothing.
struct TScanFailures
{
    // The error of a call that never returned: the file system did not answer.
    static constexpr int NotAnswering = -1;

    int unreadable = 0;
    int error = 0;
    // The first unreadable entry's name, as the file system spells it (in a subfolder, its path
    // from the listed folder).
    QByteArray firstName;
    qint64 firstPosition = -1; // its place among its folder's entries
    // Subfolders of a walk that could not be read (opened, or read to their end), and the
    // errno of the first of them in the walk's order.
    int unreadableFolders = 0;
    int folderError = 0;
};
