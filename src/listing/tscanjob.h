#pragma once

#include "tbatchhandoff.h"
#include "tentryqueue.h"
#include "tscanorder.h"

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class TFileTypes;
class TFolderReader;

// A folder's entries read by a thread of their own, their details asked and made into rows by
// worker threads, in three parts: the bounded queue of entries between the reader and the
// workers, the order the workers merge as their batches come, and the hand-off of the batches
// to the interface thread.
//
// A metadata call on a network share is a round trip: workers ask for many entries' details
// at once (bench_scan's slow mount, against `ls -l`, which waits for each answer in turn, as
// QDirIterator and QFileInfo do), and on a local disk they make the rows' texts and collation
// keys in parallel while the interface thread only takes finished rows (bench_scan). Plain
// threads rather than QThreadPool: the job joins exactly its own threads when it ends, whatever
// else a pool would be running.
class TScanJob
{
public:
    // Starts reading the open folder; the file types' tables are only read.
    TScanJob(TFolderReader &folder, const TFileTypes &types);
    // Stops the workers at their next entry and waits for them.
    ~TScanJob();
    Q_DISABLE_COPY(TScanJob)

    // What the interface takes the rows from.
    TBatchHandOff &handOff() { return m_handOff; }
    // Asks the workers to stop at their next entry.
    void cancel();

private:
    struct Worker;

    void addWorkers(int count);
    void growIfSlow(qint64 fastestDetails);
    void work();
    void readAll();
    bool readEntries(TFolderEntries &entries);
    void makeAllRows();
    qint64 makeRows(const TFolderEntries &entries, Worker &worker, TScanBatch &batch);
    void deliver(TScanBatch batch);
    void finish();

    TFolderReader &m_folder;
    const TFileTypes &m_types;
    std::atomic<bool> m_cancelled {false};
    std::atomic<int> m_running {0};

    TEntryQueue m_entries;
    TScanOrder m_order;
    TBatchHandOff m_handOff;

    std::mutex m_threadsLock; // over m_threads
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_grown {false};
};
