#pragma once

#include "tlistingchoice.h"
#include "tscanfailures.h"

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <functional>

class TListView;
class TListViewModel;
class TScanJob;

// The listings of one list's rows: a listing started during another's rounds of events
// supersedes it and stops its job at once. One per list, kept by the rows' model.
class TFolderScanner : public QObject
{
    Q_OBJECT
public:
    // The scanner of those rows, made with their first listing.
    static TFolderScanner &Of(TListViewModel &rows);

    // Lists the folder into the rows, which the view shows where one is given, as the choice
    // says: with its subfolders where asked, only the names its filter matches (see
    // ScanFolder); progress, where given, is told the rows read so far at each round of events.
    using Progress = std::function<void(int rowsRead)>;
    bool scan(const QByteArray &folder, TListView *view, TScanFailures *failures,
        const Progress &progress = {}, const TListingChoice &choice = {});
    // Stops the listing under way, if one is: its scan answers false at its next round of events.
    void stop();
    // A call on an entry that lasts longer than this ends the listing's wait for it: the
    // listing goes on without the entry, counted as unreadable (TScanJob::DefaultStuckAfter).
    void setStuckAfter(std::chrono::milliseconds stuckAfter);

private:
    explicit TFolderScanner(TListViewModel &rows);

    using GivenUp = std::function<bool()>;
    bool listInto(const QByteArray &folder, const GivenUp &givenUp, TScanFailures *failures,
        const Progress &progress, const TListingChoice &choice);
    bool takeRows(
        TScanJob &job, const GivenUp &givenUp, TScanFailures *failures, const Progress &progress);

    TListViewModel &m_rows;
    int m_latest = 0; // the number of the listing under way
    TScanJob *m_job = nullptr; // its job, once its workers run
    std::chrono::milliseconds m_stuckAfter;
};
