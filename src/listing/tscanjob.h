#pragma once

#include "tbatchhandoff.h"
#include "tnamepatterns.h"

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <memory>

class TFileTypes;
class TFolderReader;

// A folder's entries read by a thread of their own (a walk's folders by several, each reading a
// folder of its own), their details asked and made into rows by worker threads, in three parts:
// the bounded queue of entries between the readers and the workers, the order the workers merge as
// their batches come, and the hand-off of the batches to the interface thread.
//
// A metadata call on a network share is a round trip: workers ask for many entries' details
// at once (bench_scan's slow mount, against `ls -l`, which waits for each answer in turn, as
// QDirIterator and QFileInfo do), and on a local disk they make the rows' texts and collation
// keys in parallel while the interface thread only takes finished rows (bench_scan). Plain
// threads rather than QThreadPool: the job ends exactly its own threads, whatever else a pool
// would be running.
//
// A call that never returns (a dead network or FUSE server) holds nothing but its own thread:
// the job's state is shared with its threads and outlives the job, so a thread left in a call
// ends by itself when the call returns, dropping what it made. Threads that the system refuses
// to start (a limit on processes or on memory) leave the work to those that started, or to the
// interface thread in slices (see tend).
class TScanJob
{
public:
    // A call on an entry that lasts longer than this has its worker given up (see tend).
    static constexpr std::chrono::milliseconds DefaultStuckAfter {5000};

    // Starts reading the open folder at that path, which the job keeps, and its subfolders where
    // asked (TFolderWalk). The file types' tables are only read, and must outlive every thread
    // of the job, those left in a call included. Only the files whose names (as the list shows
    // them) the filter matches become rows.
    TScanJob(std::unique_ptr<TFolderReader> folder, const QByteArray &path, bool subfolders,
        const TFileTypes &types, std::chrono::milliseconds stuckAfter = DefaultStuckAfter,
        TNamePatterns filter = TNamePatterns());
    // Stops the workers at their next entry and waits for those that are not in a call.
    ~TScanJob();
    Q_DISABLE_COPY(TScanJob)

    // What the interface takes the rows from.
    TBatchHandOff &handOff();
    // Asks the workers to stop at their next entry.
    void cancel();
    // On the interface thread, between two rounds of events: gives up the threads whose call
    // has lasted longer than the job allows (a worker's entry is counted as unreadable, the
    // file system not answering, the rows it made are handed over and its other entries go to
    // a new worker; the reader's folder ends there), and makes a slice of the rows where no
    // worker runs.
    void tend();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
