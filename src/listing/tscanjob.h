#pragma once

#include "tlistrowblock.h"
#include "tsortkeys.h"

#include <QByteArray>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TFileTypes;
class TFolderReader;

// Rows of a part of a folder, made off the interface thread and sorted. Once handed over, the
// interface thread owns them and nothing else touches them.
struct TScanBatch
{
    TListRowBlock rows; // as made, an empty type name; their type name and icon are the interface's
    TSortKeys::Taken keys; // one per row, in the same order
    std::vector<int> order; // the rows' indices in sorted order
    std::vector<int> types; // per row, TFileTypes::matchingType
    std::vector<QByteArray> names; // per row, the name's bytes where it gives no type
};

// A folder's entries read by a thread of their own, their details asked and made into rows by
// worker threads.
//
// A metadata call on a network share is a round trip: workers ask for many entries' details
// at once (bench_scan's slow mount: 0.03-0.06 of `ls -l`, which waits for each answer in
// turn, as QDirIterator and QFileInfo do), and on a local disk they make the rows' texts and
// collation keys in parallel while the interface thread only takes finished rows (bench_scan:
// 0.06-0.10 of `ls -l` sorting in French on 100,000 and on 1,000,000 files; with all the work
// on the interface thread, 0.57-0.76 of `ls -l` sorting byte by byte, a faster peer). The
// workers also merge the rows' order as parts come in, so that the order of the whole folder
// is ready when the last part is: the merges of a million rows on the interface thread held
// the window for 0.4-0.7 s. Plain threads rather than QThreadPool: the job joins exactly its
// own threads when it ends, whatever else a pool would be running.
class TScanJob
{
public:
    // Starts reading the open folder; the file types' tables are only read.
    TScanJob(TFolderReader &folder, const TFileTypes &types);
    // Stops the workers at their next entry and waits for them.
    ~TScanJob();
    Q_DISABLE_COPY(TScanJob)

    // Moves the batches finished since the last call to the end of batches, unless a worker
    // holds them at that moment. Answers true once the job is done and every batch is handed
    // over; order then holds the order of all the rows, as indices in the order the batches
    // came, and the failures are known.
    bool take(std::vector<TScanBatch> &batches, std::vector<int> &order);
    // Takes back batches whose rows were moved out, and clears spent: their buffers came from
    // the workers' allocators and are freed by the workers, since a free on the interface
    // thread waits for the worker's allocator lock, which a worker at its lower priority may
    // hold for milliseconds (bench_scan: 1,400 such waits in a listing of a million files).
    // Where a worker holds the batches at that moment, spent is left as it is, for the next
    // call.
    void giveBack(std::vector<TScanBatch> &spent);
    // Waits at most that long for a batch or the end.
    void wait(int milliseconds);
    // Asks the workers to stop at their next entry.
    void cancel();

    // Entries whose details could not be read (gone ones aside), and the errno of the first
    // of them or of a failure to read the folder itself.
    int unreadable() const { return m_unreadable; }
    int error() const { return m_error; }

private:
    // Names read from the folder, one after the other, each with its type.
    struct Chunk
    {
        QByteArray names; // nul-terminated names, end to end
        std::vector<int> starts;
        std::vector<unsigned char> types;
    };
    struct Worker;

    // Rows delivered, as their indices, in the order of their keys.
    using Run = std::vector<int>;
    // The keys of the rows delivered, by index, in chunks that never move: workers merging
    // runs read them while others add more. A chunk's pages are the system's until written.
    static constexpr std::size_t KeyChunkShift = 19;
    static constexpr std::size_t KeyChunkMask = (std::size_t(1) << KeyChunkShift) - 1;
    static constexpr std::size_t KeyChunks = (std::size_t(1) << 31) >> KeyChunkShift;
    using KeyChunk = std::unique_ptr<const char *[]>;

    void addWorkers(int count);
    void growIfSlow(qint64 fastestDetails);
    void work();
    void readAll();
    bool readChunk(Chunk &chunk);
    bool nextChunk(Chunk &chunk);
    void makeAllRows();
    void freeSpent();
    qint64 makeRows(const Chunk &chunk, Worker &worker, TScanBatch &batch);
    static std::vector<int> SortedOrder(const TSortKeys::Taken &keys);
    void countUnreadable(int error);
    const char *keyOf(int index) const;
    void setKey(int index, const char *key);
    bool before(int a, int b) const;
    std::size_t takenFromFirst(const Run &first, const Run &second, std::size_t at) const;
    // The rows of both runs in one, merged by that many threads.
    Run merged(const Run &first, const Run &second, int parts) const;
    void deliver(TScanBatch batch);
    void signalReady();
    void finish();
    void fail(int error);

    TFolderReader &m_folder;
    const TFileTypes &m_types;
    std::atomic<bool> m_cancelled {false};
    std::atomic<int> m_running {0};

    std::mutex m_chunksLock; // over the chunks read and not yet made into rows, and the spare ones
    std::condition_variable m_chunkReady; // a chunk, the folder's end or the job's
    std::condition_variable m_room; // room for the next chunk, or the job's end
    std::deque<Chunk> m_chunks;
    std::vector<Chunk> m_spareChunks;
    bool m_folderDone = false;

    std::mutex m_mergeLock; // over the order of the rows delivered
    int m_delivered = 0; // rows handed to the interface
    std::vector<std::shared_ptr<char[]>> m_keyBlocks; // kept until the order is made
    std::unique_ptr<std::array<KeyChunk, KeyChunks>> m_keyChunks;
    std::vector<Run> m_levels; // at most one run waiting per level

    std::mutex m_outLock; // over what the interface takes
    std::mutex m_readyLock; // over m_readySignal
    std::condition_variable m_ready;
    bool m_readySignal = false; // a batch or the end came since the interface last waited
    std::vector<TScanBatch> m_batches;
    std::vector<TScanBatch> m_spent; // given back, to be freed by a worker
    std::vector<int> m_finalOrder;
    bool m_done = false;
    int m_unreadable = 0;
    int m_error = 0;

    std::mutex m_threadsLock; // over m_threads
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_grown {false};
};
