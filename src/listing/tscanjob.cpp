#include "tscanjob.h"

#include "listingtexts.h"
#include "displayname.h"
#include "tfiletypes.h"
#include "tfolderreader.h"
#include "tdatetexts.h"

#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <numeric>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Workers making rows on a local disk, where the work is the processor's: half the cores,
// so that the interface thread and the user's other programs keep theirs (bench_scan, 15
// cores: with 32 workers rounds of events came 20-50 ms apart; with 3, a million files took
// 20 times as long as 100,000, the workers' caches missing all the while).
int LocalWorkers()
{
    return std::clamp(int(std::thread::hardware_concurrency()) / 2, 2, 8);
}
// Workers, each waiting for one entry's details at a time, where they come slowly. On a share
// that answers in 200 µs (bench_scan's slow mount) 20 of them list 20,000 files in 0.8 s with
// two and a half processors busy; 32 took 0.65-0.9 s with six busy, most of it spinning on the
// file system's request queue, and the window then waited up to 24 ms for a processor.
constexpr int SlowWorkers = 20;
// Details that never come faster than this come over a wire: a local disk answers in a few
// microseconds, however busy the machine (a busy one makes some calls slow, not all).
constexpr qint64 SlowDetailsNanoseconds = 50000;
// Workers yield to the interface thread and to what the user runs meanwhile: at niceness 10
// the interface thread gets nine tenths of a core they share.
constexpr int WorkerNiceness = 10;
// Entries a worker takes at once: enough that the lock over the chunks is rarely waited for,
// few enough that the first rows come soon and every worker has some on a small folder.
constexpr int ChunkEntries = 128;
// Chunks read ahead of the workers at most: on a local disk they keep up with the reading
// (64 listed as fast as 16), and on a share, where they wait for each entry's details, more
// would only take memory.
constexpr std::size_t ChunksAhead = 16;
// Rows that make a thread of their own worth starting in a merge.
constexpr std::size_t RowsPerMergePart = 16384;

qint64 Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The entry's status, through a link to what it names; a dangling link keeps its own. Nothing
// is opened, so a FIFO or a device cannot block the listing. Answers 0 or the errno.
int EntryStatus(int folder, const char *name, unsigned char type, struct stat *status)
{
    if ((type == DT_LNK || type == DT_UNKNOWN) && fstatat(folder, name, status, 0) == 0)
        return 0;
    return fstatat(folder, name, status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

} // namespace

// What a worker keeps for itself: its own collator and its shared texts.
struct TScanJob::Worker
{
    TSortKeys keys {QLocale()};
    TDateTexts texts;
};

TScanJob::TScanJob(TFolderReader &folder, const TFileTypes &types)
    : m_folder(folder)
    , m_types(types)
{
    const std::lock_guard<std::mutex> lock(m_threadsLock);
    m_threads.emplace_back([this] { readAll(); });
    addWorkers(LocalWorkers());
}

TScanJob::~TScanJob()
{
    cancel();
    // Once cancelled no worker starts another, so the threads taken here are all of them; a
    // worker may be waiting for the lock to grow the job: it is not held while joining.
    std::vector<std::thread> threads;
    {
        const std::lock_guard<std::mutex> lock(m_threadsLock);
        threads.swap(m_threads);
    }
    for (std::thread &thread : threads)
        thread.join();
}

void TScanJob::cancel()
{
    {
        // Under the lock, so that no worker or reader is between its look at it and its wait.
        const std::lock_guard<std::mutex> lock(m_chunksLock);
        m_cancelled = true;
    }
    m_chunkReady.notify_all();
    m_room.notify_all();
}

void TScanJob::addWorkers(int count)
{
    m_running += count;
    for (int i = 0; i < count; ++i)
        m_threads.emplace_back([this] { work(); });
}

// More workers, once, when the details of the entries come slowly.
void TScanJob::growIfSlow(qint64 fastestDetails)
{
    if (m_grown || fastestDetails < SlowDetailsNanoseconds)
        return;
    const std::lock_guard<std::mutex> lock(m_threadsLock);
    if (m_grown.exchange(true) || m_cancelled)
        return;
    addWorkers(SlowWorkers - LocalWorkers());
}

// The interface never waits for the lock over what it takes: a worker at a low priority may be
// preempted while it holds it, for milliseconds (bench_scan's slow mount, 32 workers: rounds
// of 15-50 ms). What is not taken now is taken at the next round.
bool TScanJob::take(std::vector<TScanBatch> &batches, std::vector<int> &order)
{
    const std::unique_lock<std::mutex> lock(m_outLock, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    for (TScanBatch &batch : m_batches)
        batches.push_back(std::move(batch));
    m_batches.clear();
    if (m_done)
        order.swap(m_finalOrder);
    return m_done;
}

void TScanJob::giveBack(std::vector<TScanBatch> &spent)
{
    const std::unique_lock<std::mutex> lock(m_outLock, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    for (TScanBatch &batch : spent)
        m_spent.push_back(std::move(batch));
    spent.clear();
}

// The batches given back, freed on this worker's thread, outside the lock.
void TScanJob::freeSpent()
{
    std::vector<TScanBatch> spent;
    {
        const std::lock_guard<std::mutex> lock(m_outLock);
        spent.swap(m_spent);
    }
}

void TScanJob::wait(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_readyLock);
    m_ready.wait_for(
        lock, std::chrono::milliseconds(milliseconds), [this] { return m_readySignal; });
    m_readySignal = false;
}

// Wakes the interface: under a lock of its own, held only for this, so that its wait never
// waits for a worker busy with the batches.
void TScanJob::signalReady()
{
    {
        const std::lock_guard<std::mutex> lock(m_readyLock);
        m_readySignal = true;
    }
    m_ready.notify_one();
}

void TScanJob::fail(int error)
{
    const std::lock_guard<std::mutex> lock(m_outLock);
    if (m_error == 0)
        m_error = error;
}

void TScanJob::work()
{
    // The interface thread comes first: it handles the user's events between the batches.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), WorkerNiceness);
    makeAllRows();
    if (--m_running == 0)
        finish();
}

// The folder's entries, read one chunk after the other while the workers have room for them.
// A folder is read in one stream, and a million entries take the system 0.45 s to give: read by
// the workers in turn under a lock, the stream stood still while the next worker woke up
// (bench_scan on a busy machine: a million files in 1.9-2.5 s that way, 1.1-1.4 s this way).
void TScanJob::readAll()
{
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), WorkerNiceness);
    bool more = true;
    Chunk chunk;
    while (more && !m_cancelled) {
        more = readChunk(chunk);
        std::unique_lock<std::mutex> lock(m_chunksLock);
        m_room.wait(lock, [this] { return m_chunks.size() < ChunksAhead || m_cancelled; });
        if (!chunk.starts.empty())
            m_chunks.push_back(std::move(chunk));
        m_folderDone = !more;
        // The next chunk is one a worker gave back, where there is one.
        if (!m_spareChunks.empty()) {
            chunk = std::move(m_spareChunks.back());
            m_spareChunks.pop_back();
        }
        lock.unlock();
        if (more)
            m_chunkReady.notify_one();
        else
            m_chunkReady.notify_all();
    }
}

bool TScanJob::readChunk(Chunk &chunk)
{
    // Emptied, not freed: the chunks go round between the reader and the workers.
    chunk.names.resize(0);
    chunk.starts.clear();
    chunk.types.clear();
    while (chunk.starts.size() < std::size_t(ChunkEntries)) {
        const dirent *entry = m_folder.next();
        if (!entry) {
            if (m_folder.error() != 0)
                fail(m_folder.error());
            return false;
        }
        if (TFolderReader::IsFolderType(entry))
            continue;
        chunk.starts.push_back(int(chunk.names.size()));
        chunk.names.append(entry->d_name, qsizetype(std::strlen(entry->d_name)) + 1);
        chunk.types.push_back(entry->d_type);
    }
    return true;
}

// Gives the chunk made into rows back to the reader and waits for the next; false at the end.
bool TScanJob::nextChunk(Chunk &chunk)
{
    std::unique_lock<std::mutex> lock(m_chunksLock);
    if (!chunk.starts.empty())
        m_spareChunks.push_back(std::move(chunk));
    m_chunkReady.wait(lock, [this] { return !m_chunks.empty() || m_folderDone || m_cancelled; });
    if (m_chunks.empty() || m_cancelled)
        return false;
    const bool wasFull = m_chunks.size() == ChunksAhead;
    chunk = std::move(m_chunks.front());
    m_chunks.pop_front();
    lock.unlock();
    if (wasFull)
        m_room.notify_one();
    return true;
}

// The worker's own texts and collator are freed here, before the job can end: the interface
// thread, which joins the workers once the job is done, would otherwise wait for that too
// (bench_scan: 7-14 ms for a worker's texts of a million files' dates).
void TScanJob::makeAllRows()
{
    Worker worker;
    Chunk chunk;
    while (nextChunk(chunk)) {
        TScanBatch batch;
        growIfSlow(makeRows(chunk, worker, batch));
        if (!batch.rows.isEmpty())
            deliver(std::move(batch));
        freeSpent();
    }
}

qint64 TScanJob::makeRows(const Chunk &chunk, Worker &worker, TScanBatch &batch)
{
    const int folder = m_folder.descriptor();
    TListRowBlock rows;
    std::vector<int> types;
    std::vector<QByteArray> names;
    qint64 fastest = std::numeric_limits<qint64>::max();
    for (std::size_t i = 0; i < chunk.starts.size() && !m_cancelled; ++i) {
        const char *name = chunk.names.constData() + chunk.starts[i];
        struct stat status;
        const qint64 asked = Now();
        const int error = EntryStatus(folder, name, chunk.types[i], &status);
        fastest = std::min(fastest, Now() - asked);
        // Gone since the folder was read: not a file of it any more.
        if (error != 0 && error != ENOENT)
            countUnreadable(error);
        if (error != 0 || S_ISDIR(status.st_mode))
            continue;
        const int length = int(std::strlen(name));
        const QByteArrayView bytes(name, length);
        const QString caption = DisplayName(bytes);
        worker.keys.append(caption, bytes);
        const int type = m_types.matchingType(name, length);
        types.push_back(type);
        names.push_back(type < 0 ? QByteArray(name, length) : QByteArray());
        rows.addRow();
        rows.addText(caption);
        rows.writeText([&status](QString &out) { AppendSizeText(quint64(status.st_size), out); });
        rows.addText(QStringView());
        rows.writeText([&worker, &status](QString &out) {
            worker.texts.appendDateText(qint64(status.st_mtim.tv_sec), out);
        });
    }
    rows.finish();
    batch.rows = std::move(rows);
    batch.types = std::move(types);
    batch.names = std::move(names);
    batch.keys = worker.keys.take();
    batch.order = SortedOrder(batch.keys);
    return fastest;
}

// The order of a batch's rows. The rows stay where they were made, so that a pass over the
// list in the order its rows lie in memory (a column's widest text) reads it straight through:
// rows moved to their sorted places made bench_export's text a half slower to build.
std::vector<int> TScanJob::SortedOrder(const TSortKeys::Taken &keys)
{
    std::vector<int> order(keys.keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&keys](int a, int b) {
        const int byKey = TSortKeys::compare(keys.keys[std::size_t(a)], keys.keys[std::size_t(b)]);
        return byKey != 0 ? byKey < 0 : a < b;
    });
    return order;
}

void TScanJob::countUnreadable(int error)
{
    const std::lock_guard<std::mutex> lock(m_outLock);
    if (m_error == 0)
        m_error = error;
    ++m_unreadable;
}

const char *TScanJob::keyOf(int index) const
{
    return (*m_keyChunks)[std::size_t(index) >> KeyChunkShift][std::size_t(index) & KeyChunkMask];
}

void TScanJob::setKey(int index, const char *key)
{
    if (!m_keyChunks)
        m_keyChunks = std::make_unique<std::array<KeyChunk, KeyChunks>>();
    KeyChunk &chunk = (*m_keyChunks)[std::size_t(index) >> KeyChunkShift];
    if (!chunk)
        chunk.reset(new const char *[KeyChunkMask + 1]);
    chunk[std::size_t(index) & KeyChunkMask] = key;
}

bool TScanJob::before(int a, int b) const
{
    const int order = TSortKeys::compare(keyOf(a), keyOf(b));
    return order != 0 ? order < 0 : a < b;
}

// How many of the first `at` rows of the merge of first and second come from first: the least
// count whose next row of first comes after the last row taken from second.
std::size_t TScanJob::takenFromFirst(const Run &first, const Run &second, std::size_t at) const
{
    std::size_t low = at > second.size() ? at - second.size() : 0;
    std::size_t high = std::min(at, first.size());
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (before(first[middle], second[at - middle - 1]))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Runs hold the rows' indices alone, their keys looked up: a million rows' runs take 4 MB
// where runs of keys and indices took 16 MB, and 32 MB at the last merges (bench_scan). The
// merge is cut into parts of equal length, made by as many threads at once: no two rows are
// ever equal, so each part's rows are known before any is merged.
TScanJob::Run TScanJob::merged(const Run &first, const Run &second, int parts) const
{
    Run merged(first.size() + second.size());
    const auto mergePart
        = [&](std::size_t from, std::size_t to, std::size_t firstFrom, std::size_t firstTo) {
              std::merge(first.begin() + firstFrom, first.begin() + firstTo,
                  second.begin() + (from - firstFrom), second.begin() + (to - firstTo),
                  merged.begin() + from, [this](int a, int b) { return before(a, b); });
          };
    std::vector<std::thread> helpers;
    std::size_t from = 0;
    std::size_t firstFrom = 0;
    for (int part = 1; part <= parts; ++part) {
        const std::size_t to = merged.size() * std::size_t(part) / std::size_t(parts);
        const std::size_t firstTo = takenFromFirst(first, second, to);
        if (part < parts)
            helpers.emplace_back(mergePart, from, to, firstFrom, firstTo);
        else
            mergePart(from, to, firstFrom, firstTo);
        from = to;
        firstFrom = firstTo;
    }
    for (std::thread &helper : helpers)
        helper.join();
    return merged;
}

// Hands a batch to the interface and merges its rows into the order. Runs wait at levels, one
// per level, a run at level k holding about 2^k batches: a run meeting another at its level
// merges with it outside the lock and goes up, so each row takes part in O(log n) merges and
// workers merge at different levels at once.
void TScanJob::deliver(TScanBatch batch)
{
    Run run(std::size_t(batch.rows.size()));
    {
        const std::lock_guard<std::mutex> merging(m_mergeLock);
        const int base = m_delivered;
        m_delivered += batch.rows.size();
        for (std::size_t i = 0; i < run.size(); ++i) {
            setKey(base + int(i), batch.keys.keys[i]);
            run[i] = base + batch.order[i];
        }
        for (const std::shared_ptr<char[]> &block : batch.keys.blocks) {
            if (m_keyBlocks.empty() || m_keyBlocks.back() != block)
                m_keyBlocks.push_back(block);
        }
        // Under the merge lock, so that the interface takes batches in the order of their
        // indices.
        const std::lock_guard<std::mutex> out(m_outLock);
        m_batches.push_back(std::move(batch));
    }
    signalReady();
    for (std::size_t level = 0; !m_cancelled; ++level) {
        Run other;
        {
            const std::lock_guard<std::mutex> merging(m_mergeLock);
            if (m_levels.size() <= level)
                m_levels.resize(level + 1);
            if (m_levels[level].empty()) {
                m_levels[level] = std::move(run);
                return;
            }
            other.swap(m_levels[level]);
        }
        run = merged(other, run, 1);
    }
}

void TScanJob::finish()
{
    std::vector<int> order;
    {
        const std::lock_guard<std::mutex> merging(m_mergeLock);
        std::vector<Run> runs;
        for (Run &level : m_levels) {
            if (!level.empty())
                runs.push_back(std::move(level));
        }
        m_levels.clear();
        // The smaller runs first, each merged into the next larger one. The workers are gone:
        // their processors merge the last runs, which hold most of the rows (bench_scan, a
        // million rows: 110-240 ms on one thread, 33-57 ms on seven).
        while (!m_cancelled && runs.size() > 1) {
            const std::size_t rows = runs[0].size() + runs[1].size();
            const int parts = std::clamp(int(rows / RowsPerMergePart), 1, LocalWorkers());
            runs[1] = merged(runs[1], runs[0], parts);
            runs.erase(runs.begin());
        }
        if (!m_cancelled && !runs.empty())
            order.swap(runs.front());
        m_keyBlocks.clear();
        m_keyChunks.reset();
    }
    {
        const std::lock_guard<std::mutex> out(m_outLock);
        m_finalOrder.swap(order);
        m_done = true;
    }
    signalReady();
}
