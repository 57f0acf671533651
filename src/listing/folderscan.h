#pragma once

#include <QByteArray>
#include <QString>

class TListView;

// What a listing could not read: the folder itself (error set, no entry counted), or entries
// whose details could not be read (their number, and the errno of the first). Entries gone
// between the reading of the folder and of their details count for nothing.
struct TScanFailures
{
    int unreadable = 0;
    int error = 0;
};

// Replaces the rows of the list with the files of a folder (an absolute path as the file
// system spells it; anything else names no folder and gives no rows): one row per entry that
// is not a folder or a link to one, hidden files included, with the name, size text, type name
// and date text, and the small icon from the list's image list. Waiting events run while it
// works. Answers false when the listing was given up before its end, because another listing
// started meanwhile (it then owns the list) or the list's window was closed. Says what could
// not be read in *failures, when given.
bool ScanFolder(const QByteArray &folder, TListView *list, TScanFailures *failures = nullptr);

// The error box's text for what a listing of that folder could not read; empty when it read
// everything.
QString ScanFailureText(const QString &folder, const TScanFailures &failures);
