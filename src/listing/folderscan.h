#pragma once

#include "tlistingchoice.h"
#include "tscanfailures.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TListView;
class TListViewModel;

// Replaces the rows of the list with the files of a folder (an absolute path as the file
// system spells it; anything else names no folder and gives no rows): one row per entry that
// is not a folder or a link to one, hidden files included, with the name, size text, type name
// and date text, the small icon from the list's image list, and the size, time and folder rank
// beside them. Waiting events run while it works, and the list is redrawn once at its end.
// Answers false when the listing was given up before its end, because another listing of the
// same list started meanwhile (it then owns the list), it was stopped, or the list's window was
// closed. Says what could not be read in *failures, when given; progress, when given, is told the
// number of rows read so far at each round of events. The choice adds the files of the
// subfolders and keeps only the names its filter matches.
using TScanProgress = std::function<void(int rowsRead)>;
bool ScanFolder(const QByteArray &folder, TListView *list, TScanFailures *failures = nullptr,
    const TScanProgress &progress = {}, const TListingChoice &choice = {});
// The same into rows that no window shows.
bool ScanFolder(const QByteArray &folder, TListViewModel *rows, TScanFailures *failures = nullptr,
    const TScanProgress &progress = {}, const TListingChoice &choice = {});
// Stops the listing of that list under way, if one is: its ScanFolder answers false at its next
// round of events, and its rows are left for the caller to clear.
void StopListing(TListView *list);

// The error box's text for what a listing of that folder could not read, the folder shown by
// the display rule of names: the folder itself, or its subfolders that could not be read, then
// its files (one line each); empty when it read everything.
QString ScanFailureText(const QString &folder, const TScanFailures &failures);
