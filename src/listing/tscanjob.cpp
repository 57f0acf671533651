#include "tscanjob.h"

#include "tdisplayname.h"
#include "tfiletypes.h"
#include "tfolderreader.h"
#include "trowtexts.h"

#include <QElapsedTimer>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Workers making rows on a local disk, where the work is the processor's: more would take
// the interface thread's core (bench_scan: rounds of events 20 ms apart with 32).
constexpr int LocalWorkers = 3;
// Workers, each waiting for one entry's details at a time, where they come slowly: on a share
// that answers in 200 µs (bench_scan's slow mount) 32 of them bring the listing from 0.3 to
// 0.04 of `ls -l`.
constexpr int SlowWorkers = 32;
// An entry's details that take longer than this on average come over a wire.
constexpr qint64 SlowDetailsNanoseconds = 100000;
// Workers yield to the interface thread and to what the user runs meanwhile.
constexpr int WorkerNiceness = 5;
// Entries a worker takes at once: enough that the lock over the folder is rarely waited for,
// few enough that the first rows come soon and every worker has some on a small folder.
constexpr int ChunkEntries = 128;

} // namespace

// Names read from the folder, one after the other, each with its type.
struct TScanJob::Chunk
{
    QByteArray names; // nul-terminated names, end to end
    std::vector<int> starts;
    std::vector<unsigned char> types;
};

// What a worker keeps for itself: its own collator and its shared texts.
struct TScanJob::Worker
{
    TSortKeys keys {QLocale()};
    TRowTexts texts;
};

TScanJob::TScanJob(TFolderReader &folder, const TFileTypes &types)
    : m_folder(folder)
    , m_types(types)
{
    const std::lock_guard<std::mutex> lock(m_threadsLock);
    addWorkers(LocalWorkers);
}

TScanJob::~TScanJob()
{
    cancel();
    // No worker starts another once cancelled: the list of threads is final.
    const std::lock_guard<std::mutex> lock(m_threadsLock);
    for (std::thread &thread : m_threads)
        thread.join();
}

void TScanJob::addWorkers(int count)
{
    m_running += count;
    for (int i = 0; i < count; ++i)
        m_threads.emplace_back([this] { work(); });
}

// More workers, once, when the details of the entries come slowly.
void TScanJob::growIfSlow(qint64 nanoseconds, std::size_t entries)
{
    if (m_grown || entries == 0 || nanoseconds / qint64(entries) < SlowDetailsNanoseconds)
        return;
    const std::lock_guard<std::mutex> lock(m_threadsLock);
    if (m_grown.exchange(true) || m_cancelled)
        return;
    addWorkers(SlowWorkers - LocalWorkers);
}

bool TScanJob::take(std::vector<TScanBatch> &batches, std::vector<int> &order)
{
    const std::lock_guard<std::mutex> lock(m_outLock);
    for (TScanBatch &batch : m_batches)
        batches.push_back(std::move(batch));
    m_batches.clear();
    if (m_done)
        order.swap(m_finalOrder);
    return m_done;
}

void TScanJob::wait(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_outLock);
    m_ready.wait_for(lock, std::chrono::milliseconds(milliseconds),
        [this] { return m_done || !m_batches.empty(); });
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
    Worker worker;
    Chunk chunk;
    while (!m_cancelled && readChunk(chunk)) {
        TScanBatch batch;
        QElapsedTimer spent;
        spent.start();
        makeRows(chunk, worker, batch);
        growIfSlow(spent.nsecsElapsed(), chunk.starts.size());
        if (!batch.rows.empty())
            deliver(std::move(batch));
    }
    if (--m_running == 0)
        finish();
}

bool TScanJob::readChunk(Chunk &chunk)
{
    chunk.names.clear();
    chunk.starts.clear();
    chunk.types.clear();
    const std::lock_guard<std::mutex> lock(m_readLock);
    while (!m_folderDone && chunk.starts.size() < std::size_t(ChunkEntries)) {
        const dirent *entry = m_folder.next();
        if (!entry) {
            m_folderDone = true;
            if (m_folder.error() != 0)
                fail(m_folder.error());
            break;
        }
        if (TFolderReader::IsFolderType(entry))
            continue;
        chunk.starts.push_back(int(chunk.names.size()));
        chunk.names.append(entry->d_name, qsizetype(std::strlen(entry->d_name)) + 1);
        chunk.types.push_back(entry->d_type);
    }
    return !chunk.starts.empty();
}

void TScanJob::makeRows(const Chunk &chunk, Worker &worker, TScanBatch &batch)
{
    const int folder = m_folder.descriptor();
    std::vector<TListItem> rows;
    std::vector<int> types;
    std::vector<QByteArray> names;
    for (std::size_t i = 0; i < chunk.starts.size() && !m_cancelled; ++i) {
        const char *name = chunk.names.constData() + chunk.starts[i];
        struct stat status;
        // Through a link to what it names; a dangling link keeps its own status. Nothing is
        // opened, so a FIFO or a device cannot block the listing.
        const bool followed = (chunk.types[i] == DT_LNK || chunk.types[i] == DT_UNKNOWN)
            && fstatat(folder, name, &status, 0) == 0;
        if (!followed && fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            // Gone since the folder was read: not a file of it any more.
            const int error = errno;
            if (error != ENOENT) {
                fail(error);
                const std::lock_guard<std::mutex> lock(m_outLock);
                ++m_unreadable;
            }
            continue;
        }
        if (S_ISDIR(status.st_mode))
            continue;
        const int length = int(std::strlen(name));
        const QByteArrayView bytes(name, length);
        TListItem row;
        row.Caption = DisplayName(bytes);
        worker.keys.append(row.Caption, bytes);
        const int type = m_types.matchingType(name, length);
        types.push_back(type);
        names.push_back(type < 0 ? QByteArray(name, length) : QByteArray());
        row.SubItems = QStringList {worker.texts.sizeText(quint64(status.st_size)), QString(),
            worker.texts.dateText(qint64(status.st_mtim.tv_sec))};
        rows.push_back(std::move(row));
    }
    // The batch in order: its rows, keys, types and names all moved to their sorted places.
    const TSortKeys::Taken made = worker.keys.take();
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&made](int a, int b) {
        const int byKey = TSortKeys::compare(made.keys[std::size_t(a)], made.keys[std::size_t(b)]);
        return byKey != 0 ? byKey < 0 : a < b;
    });
    batch.rows.reserve(rows.size());
    batch.keys.blocks = made.blocks;
    for (int i : order) {
        batch.rows.push_back(std::move(rows[std::size_t(i)]));
        batch.keys.keys.push_back(made.keys[std::size_t(i)]);
        batch.types.push_back(types[std::size_t(i)]);
        batch.names.push_back(std::move(names[std::size_t(i)]));
    }
}

bool TScanJob::before(int a, int b) const
{
    const int order = TSortKeys::compare(m_keys[std::size_t(a)], m_keys[std::size_t(b)]);
    return order != 0 ? order < 0 : a < b;
}

// Merges the last two runs of the order in place, through a scratch copy of the first.
void TScanJob::mergeLastRuns()
{
    const std::size_t middle = m_runStarts.back();
    m_runStarts.pop_back();
    const std::size_t first = m_runStarts.back();
    m_scratch.assign(
        m_order.begin() + std::ptrdiff_t(first), m_order.begin() + std::ptrdiff_t(middle));
    auto left = m_scratch.cbegin();
    auto right = m_order.cbegin() + std::ptrdiff_t(middle);
    auto out = m_order.begin() + std::ptrdiff_t(first);
    while (left != m_scratch.cend() && right != m_order.cend())
        *out++ = before(*right, *left) ? *right++ : *left++;
    std::copy(left, m_scratch.cend(), out);
}

// Hands a batch to the interface and merges its rows into the order: two runs of like length
// become one, so that each row takes part in O(log n) merges.
void TScanJob::deliver(TScanBatch batch)
{
    const std::lock_guard<std::mutex> merging(m_mergeLock);
    const int base = int(m_keys.size());
    m_keys.insert(m_keys.end(), batch.keys.keys.begin(), batch.keys.keys.end());
    for (const std::shared_ptr<char[]> &block : batch.keys.blocks) {
        if (m_keyBlocks.empty() || m_keyBlocks.back() != block)
            m_keyBlocks.push_back(block);
    }
    const std::size_t count = batch.rows.size();
    {
        const std::lock_guard<std::mutex> out(m_outLock);
        m_batches.push_back(std::move(batch));
    }
    m_ready.notify_one();
    m_runStarts.push_back(m_order.size());
    for (std::size_t i = 0; i < count; ++i)
        m_order.push_back(base + int(i));
    const auto runLength = [this](std::size_t run) {
        return (run + 1 < m_runStarts.size() ? m_runStarts[run + 1] : m_order.size())
            - m_runStarts[run];
    };
    while (m_runStarts.size() >= 2
        && runLength(m_runStarts.size() - 2) <= runLength(m_runStarts.size() - 1))
        mergeLastRuns();
}

void TScanJob::finish()
{
    std::vector<int> order;
    {
        const std::lock_guard<std::mutex> merging(m_mergeLock);
        while (!m_cancelled && m_runStarts.size() > 1)
            mergeLastRuns();
        order.swap(m_order);
        std::vector<int>().swap(m_scratch);
        std::vector<const char *>().swap(m_keys);
        m_keyBlocks.clear();
    }
    {
        const std::lock_guard<std::mutex> out(m_outLock);
        m_finalOrder.swap(order);
        m_done = true;
    }
    m_ready.notify_one();
}
