#pragma once

#include "tscanbatch.h"
#include "tscanfailures.h"

#include <QByteArray>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

// What a listing's workers hand to the interface thread: the batches of rows in the order of
// their numbers, what could not be read, and at the end the order of all the rows. The
// interface never waits for the lock over them: a worker at a low priority may be preempted
// while it holds it, for milliseconds (bench_scan's slow mount). What is not taken now is taken
// at the next round of events.
class TBatchHandOff
{
public:
    TBatchHandOff() = default;
    Q_DISABLE_COPY(TBatchHandOff)

    // On the workers' side. The interface is woken once enough rows wait.
    void put(TScanBatch batch);
    // The folder itself could not be read further.
    void fail(int error);
    // An entry's details could not be read (error: its errno, or TScanFailures::NotAnswering);
    // position is its place among its folder's entries, the folder known by its key in the
    // walk (TWalkFolder), name its path from the listed folder.
    void countUnreadable(
        int error, const QByteArray &folderKey, qint64 position, const QByteArray &name);
    // A subfolder of a walk, known by its key, could not be read.
    void countUnreadableFolder(int error, const QByteArray &folderKey);
    // The last batch is handed over: the order of every row, as indices in the order the
    // batches came (empty where the listing was cancelled).
    void finish(std::vector<int> order);
    // Frees the batches given back, on the calling worker's thread, outside the lock.
    void freeSpent();

    // On the interface's side. Moves the batches handed over since the last call to the end of
    // batches, unless a worker holds them at that moment; once the last is taken, order gets the
    // order of all the rows, and the answer is what could not be read.
    std::optional<TScanFailures> take(std::vector<TScanBatch> &batches, std::vector<int> &order);
    // Takes back batches whose rows were moved out, and clears spent: their buffers came from
    // the workers' allocators and are freed by the workers, since a free on the interface
    // thread waits for the worker's allocator lock, which a worker at its lower priority may
    // hold for milliseconds (bench_scan). Where a worker holds the batches at that moment,
    // spent is left as it is, for the next call.
    void giveBack(std::vector<TScanBatch> &spent);
    // Waits at most that long for a batch or the end.
    void wait(int milliseconds);

private:
    void signalReady();

    std::mutex m_lock; // over everything below but the ready signal
    std::vector<TScanBatch> m_batches;
    int m_rowsWaiting = 0; // in m_batches, since the interface was last woken for them
    std::vector<TScanBatch> m_spent; // given back, to be freed by a worker
    std::vector<int> m_order;
    TScanFailures m_failures;
    QByteArray m_firstFolderKey; // the folder of the first unreadable entry
    QByteArray m_firstFailedFolder; // the first unreadable subfolder
    bool m_done = false;

    // Under a lock of its own, held only for this, so that the interface's wait never waits
    // for a worker busy with the batches.
    std::mutex m_readyLock;
    std::condition_variable m_ready;
    bool m_readySignal = false; // a batch or the end came since the interface last waited
};
