#include "tscanjob.h"

#include "displayname.h"
#include "listingtexts.h"
#include "tdatetexts.h"
#include "tfiletypenames.h"
#include "tfiletypes.h"
#include "tfolderreader.h"

#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <numeric>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Workers making rows on a local disk, where the work is the processor's: half the cores,
// so that the interface thread and the user's other programs keep theirs (bench_scan's longest
// pause: with many more workers the rounds of events came far apart; with very few, a million
// files took far more than ten times as long as 100,000, the workers' caches missing). The
// cores are those the program may run on (taskset, a container's cpuset), not the machine's.
int LocalWorkers()
{
    cpu_set_t usable;
    CPU_ZERO(&usable);
    const int cores = sched_getaffinity(0, sizeof usable, &usable) == 0
        ? CPU_COUNT(&usable)
        : int(std::thread::hardware_concurrency());
    return std::clamp(cores / 2, 2, 8);
}
// Workers, each waiting for one entry's details at a time, where they come slowly. On a share
// that answers in 200 µs (bench_scan's slow mount) 20 of them keep two and a half processors
// busy; 32 listed hardly faster with six busy, most of it spinning on the file system's request
// queue, and the window then waited for a processor.
constexpr int SlowWorkers = 20;
// Details that never come faster than this come over a wire: a local disk answers in a few
// microseconds, however busy the machine (a busy one makes some calls slow, not all).
constexpr qint64 SlowDetailsNanoseconds = 50000;
// Workers yield to the interface thread and to what the user runs meanwhile: at niceness 10
// the interface thread gets nine tenths of a core they share.
constexpr int WorkerNiceness = 10;
// Entries a worker takes at once: enough that the lock over the queue is rarely waited for,
// few enough that the first rows come soon and every worker has some on a small folder.
constexpr int EntriesAtOnce = 128;
// Groups of entries read ahead of the workers at most: on a local disk they keep up with the
// reading (four times as many listed no faster, bench_scan), and on a share, where they wait
// for each entry's details, more would only take memory.
constexpr std::size_t GroupsAhead = 16;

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

// The order of a batch's rows. The rows stay where they were made, so that a pass over the
// list in the order its rows lie in memory (a column's widest text) reads it straight through:
// rows moved to their sorted places made the text slower to build (bench_export).
std::vector<int> SortedOrder(const TSortKeys::Taken &keys)
{
    std::vector<int> order(keys.keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&keys](int a, int b) {
        const int byKey = TSortKeys::compare(keys.keys[std::size_t(a)], keys.keys[std::size_t(b)]);
        return byKey != 0 ? byKey < 0 : a < b;
    });
    return order;
}

} // namespace

// What a worker keeps for itself: its own collator, date texts and type names.
struct TScanJob::Worker
{
    explicit Worker(const TFileTypes &types)
        : typeNames(types)
    {
    }

    TSortKeys keys {QLocale()};
    TDateTexts texts;
    TFileTypeNames typeNames;
};

TScanJob::TScanJob(TFolderReader &folder, const TFileTypes &types)
    : m_folder(folder)
    , m_types(types)
    , m_entries(GroupsAhead)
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
    m_cancelled = true;
    m_entries.cancel();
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

void TScanJob::work()
{
    // The interface thread comes first: it handles the user's events between the batches.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), WorkerNiceness);
    makeAllRows();
    if (--m_running == 0)
        finish();
}

// The folder's entries, read one group after the other while the workers have room for them.
// A folder is read in one stream, which the system gives at its own pace: read by the workers
// in turn under a lock, the stream stood still while the next worker woke up (bench_scan on a
// busy machine).
void TScanJob::readAll()
{
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), WorkerNiceness);
    TFolderEntries entries;
    bool more = true;
    while (more && !m_cancelled) {
        more = readEntries(entries);
        m_entries.push(entries, !more);
    }
}

bool TScanJob::readEntries(TFolderEntries &entries)
{
    while (entries.count() < EntriesAtOnce) {
        const dirent *entry = m_folder.next();
        if (!entry) {
            if (m_folder.error() != 0)
                m_handOff.fail(m_folder.error());
            return false;
        }
        if (!TFolderReader::IsFolderType(entry))
            entries.append(entry->d_name, entry->d_type);
    }
    return true;
}

// The worker's own texts and collator are freed here, before the job can end: the interface
// thread, which joins the workers once the job is done, would otherwise wait for that too
// (bench_scan's longest pause, a million files' dates).
void TScanJob::makeAllRows()
{
    Worker worker(m_types);
    TFolderEntries entries;
    while (m_entries.pop(entries)) {
        TScanBatch batch;
        growIfSlow(makeRows(entries, worker, batch));
        if (!batch.rows.isEmpty())
            deliver(std::move(batch));
        m_handOff.freeSpent();
    }
}

qint64 TScanJob::makeRows(const TFolderEntries &entries, Worker &worker, TScanBatch &batch)
{
    const int folder = m_folder.descriptor();
    qint64 fastest = std::numeric_limits<qint64>::max();
    batch.rows.reserve(entries.count());
    batch.types.reserve(std::size_t(entries.count()));
    for (int i = 0; i < entries.count() && !m_cancelled; ++i) {
        const char *name = entries.name(i);
        struct stat status;
        const qint64 asked = Now();
        const int error = EntryStatus(folder, name, entries.types[std::size_t(i)], &status);
        fastest = std::min(fastest, Now() - asked);
        // Gone since the folder was read: not a file of it any more.
        if (error != 0 && error != ENOENT)
            m_handOff.countUnreadable(error);
        if (error != 0 || S_ISDIR(status.st_mode))
            continue;
        const int length = int(std::strlen(name));
        const QByteArrayView bytes(name, length);
        const QString caption = DisplayName(bytes);
        worker.keys.append(caption, bytes);
        const int type = m_types.matchingType(name, length);
        batch.types.push_back(type);
        TListRow &row = batch.rows.addRow();
        row.size = quint64(status.st_size);
        row.modified = qint64(status.st_mtim.tv_sec);
        batch.rows.addText(caption);
        batch.rows.writeText(
            [&status](QString &out) { AppendSizeText(quint64(status.st_size), out); });
        batch.rows.addSharedText(worker.typeNames.nameOf(type, name, length));
        batch.rows.writeText([&worker, &status](QString &out) {
            worker.texts.appendDateText(qint64(status.st_mtim.tv_sec), out);
        });
    }
    batch.rows.finish();
    batch.keys = worker.keys.take();
    batch.order = SortedOrder(batch.keys);
    return fastest;
}

void TScanJob::deliver(TScanBatch batch)
{
    TScanOrder::Run run
        = m_order.add(batch.keys, batch.order, [this, &batch] { m_handOff.put(std::move(batch)); });
    m_order.mergeUp(std::move(run), m_cancelled);
}

void TScanJob::finish()
{
    m_handOff.finish(m_order.finish(LocalWorkers(), m_cancelled));
}
