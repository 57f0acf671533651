#include "tscanjob.h"

#include "displayname.h"
#include "listingtexts.h"
#include "opensubfolder.h"
#include "tdatetexts.h"
#include "tentryqueue.h"
#include "tfiletypenames.h"
#include "tfiletypes.h"
#include "tfolderreader.h"
#include "tfolderwalk.h"
#include "tscanorder.h"

#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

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
// Readers of a walk's folders on a local disk: two keep the workers fed, and each thread more
// took more memory (bench_scan --list-tree on 200,000 files in 2,000 folders: 200-224 bytes a
// row with seven readers, 177-188 with two, 164-170 with one, which listed slower).
constexpr int LocalReaders = 2;
// Readers where the details come slowly: on a share each folder costs round trips, and folders
// read at once is what makes a walk fast there (bench_scan --tree's slow mount).
constexpr int SlowReaders = 8;
// Details that never come faster than this come over a wire: a local disk answers in a few
// microseconds, however busy the machine (a busy one makes some calls slow, not all).
constexpr qint64 SlowDetailsNanoseconds = 50000;
// Workers yield to the interface thread and to what the user runs meanwhile: at niceness 10
// the interface thread gets nine tenths of a core they share.
constexpr int WorkerNiceness = 10;
// Entries a worker takes at once: enough that the lock over the queue is rarely waited for,
// few enough that the first rows come soon and every worker has some on a small folder.
constexpr int EntriesAtOnce = 128;
// Folders a group of entries spans at most: each stays open, a descriptor and its reading
// buffer, until the worker that makes its last entries into rows is done with it.
constexpr std::size_t FoldersAtOnce = 8;
// Groups of entries read ahead of the workers at most: on a local disk they keep up with the
// reading (four times as many listed no faster, bench_scan), and on a share, where they wait
// for each entry's details, more would only take memory.
constexpr std::size_t GroupsAhead = 16;
// The interface thread's slice of the rows where no worker could start: as long as a round of
// events takes the workers' batches (TFolderScanner).
constexpr qint64 SliceNanoseconds = 4000000;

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

// What a worker keeps for itself: its own collator, date texts and type names.
struct Worker
{
    explicit Worker(const TFileTypes &types)
        : typeNames(types)
    {
    }

    TSortKeys keys {QLocale()};
    TDateTexts texts;
    TFileTypeNames typeNames;
};

// How a call on the file system may start.
enum class Call { Go, Cancelled, GivenUp };

// A folder being read, by a reader or by the interface thread.
struct Reading
{
    TFolderWalk::Folder folder;
    std::vector<QByteArray> subfolders; // found so far
    qint64 read = 0; // its entries read so far
    int unqueued = 0; // folders read whose entries wait in the reader's group
    std::unique_ptr<TSortKeys> keys; // of the subfolders' names, to order them
};

// A thread of the job and what it is busy with, where the interface thread sees it: a thread
// whose call lasts too long is given up, and what it made and had still to do are taken from
// here. Its state counts its calls, so that a call is never taken for the one before it.
struct Thread
{
    enum Kind : quint64 { Working = 0, InCall = 1, GivenUp = 2, KindMask = 3 };

    std::thread thread; // under the job's lock over its threads
    std::atomic<quint64> state {Working};
    std::atomic<qint64> callSince {0};
    quint64 calls = 0; // the thread's own
    bool reader = false;
    Reading reading; // a reader's folder
    // A worker's: its texts, the entries it makes into rows (a reader's: the group it fills), the
    // one it is at, its rows so far.
    std::unique_ptr<Worker> worker;
    TFolderEntries entries;
    int at = 0;
    TScanBatch batch;

    Call enterCall(const std::atomic<bool> &cancelled, qint64 now)
    {
        ++calls;
        callSince.store(now, std::memory_order_relaxed);
        state.store(calls << 2 | InCall);
        // After the state is set, so that a job's end either sees the call or stops it here.
        if (!cancelled)
            return Call::Go;
        return leaveCall() ? Call::Cancelled : Call::GivenUp;
    }
    // False when the thread was given up meanwhile: it touches nothing of the job's any more.
    bool leaveCall()
    {
        quint64 inCall = calls << 2 | InCall;
        return state.compare_exchange_strong(inCall, calls << 2 | Working);
    }
    // On the interface thread: gives the thread up if it is in a call, since at least that
    // long where given; what it holds is then the caller's.
    bool giveUpInCall(std::optional<qint64> longerThan = std::nullopt)
    {
        quint64 seen = state.load();
        if ((seen & KindMask) != InCall)
            return false;
        if (longerThan && Now() - callSince.load(std::memory_order_relaxed) < *longerThan)
            return false;
        return state.compare_exchange_strong(seen, GivenUp);
    }
    bool givenUp() const { return (state.load() & KindMask) == GivenUp; }
};

} // namespace

struct TScanJob::State
{
    State(std::unique_ptr<TFolderReader> reader, const QByteArray &path, bool subfolders,
        const TFileTypes &fileTypes, qint64 stuck, TNamePatterns patterns)
        : walk(std::move(reader), path, subfolders)
        , types(fileTypes)
        , stuckAfter(stuck)
        , filter(std::move(patterns))
    {
    }

    void start(const std::shared_ptr<State> &self);
    bool startThread(const std::shared_ptr<State> &self, std::unique_ptr<Thread> thread);
    void run(Thread &thread);
    void growIfSlow(qint64 fastestDetails);
    void readAll(Thread &thread);
    bool nextFolder(TFolderEntries &group, Reading &reading);
    void queue(TFolderEntries &group, Reading &reading);
    std::optional<bool> enter(Reading &reading, Thread *thread);
    std::optional<bool> readEntries(TFolderEntries &group, Reading &reading, Thread *thread);
    std::optional<bool> isSubfolder(const TWalkFolder &folder, const dirent *entry, Thread *thread);
    void endFolder(Reading &reading, bool held);
    void countQueued(Reading &reading);
    void failFolder(const TWalkFolder &folder, int error);
    void makeAllRows(Thread &thread);
    std::optional<qint64> makeRows(const TFolderEntries &group, std::size_t span, Worker &worker,
        TScanBatch &batch, Thread *thread);
    void deliver(TScanBatch batch);
    void finishOnce();
    void cancel();

    void giveUpStuck();
    void takeOver(Thread &stuck);
    void workSlice();
    TEntryQueue::Taken nextSliceEntries();

    TFolderWalk walk;
    const TFileTypes &types;
    const qint64 stuckAfter;
    const TNamePatterns filter; // only read, by every worker
    std::weak_ptr<State> itself; // what a new thread holds the state by
    std::atomic<bool> cancelled {false};
    std::atomic<int> running {0}; // workers neither ended nor given up
    std::atomic<int> readers {0}; // readers neither ended nor given up
    std::atomic<bool> finished {false};
    // Entries that the interface makes into rows itself, a given-up worker's whose new worker
    // could not start: the last worker to end leaves the end of the job to the interface.
    std::atomic<bool> leftForTheInterface {false};

    TEntryQueue entries {GroupsAhead};
    TScanOrder order;
    TBatchHandOff handOff;

    std::mutex threadsLock; // over threads and each one's std::thread
    std::vector<std::unique_ptr<Thread>> threads;
    std::atomic<bool> grown {false};

    // The interface thread's own.
    std::unique_ptr<Worker> sliceWorker;
    Reading sliceReading; // where the interface reads the folders itself
    TFolderEntries sliceEntries;
    std::deque<TFolderEntries> leftovers;
};

// One reader for a lone folder, read in one stream; several for a walk, each reading a folder
// of its own (more where the details come slowly, growIfSlow).
void TScanJob::State::start(const std::shared_ptr<State> &self)
{
    itself = self;
    const std::lock_guard<std::mutex> lock(threadsLock);
    bool readerStarted = false;
    for (int i = 0; i < (walk.subfolders() ? LocalReaders : 1); ++i) {
        auto reader = std::make_unique<Thread>();
        reader->reader = true;
        readerStarted = startThread(self, std::move(reader)) || readerStarted;
    }
    // Without a reader the interface reads the folders and makes their rows, in slices. Whether
    // one started, not how many still run: a small folder's reader may be done already, and the
    // interface would then wait itself for every entry's details.
    if (!readerStarted)
        return;
    for (int i = 0; i < LocalWorkers(); ++i)
        startThread(self, std::make_unique<Thread>());
}

// Starts the thread, under the lock over the threads; false when the system refuses it (its
// limit on processes or on memory): the work then goes on with the threads there are.
bool TScanJob::State::startThread(
    const std::shared_ptr<State> &self, std::unique_ptr<Thread> thread)
{
    Thread &started = *thread;
    std::atomic<int> &count = started.reader ? readers : running;
    ++count;
    try {
        started.thread = std::thread([self, &started] { self->run(started); });
    } catch (const std::system_error &) {
        --count;
        return false;
    }
    threads.push_back(std::move(thread));
    return true;
}

void TScanJob::State::run(Thread &thread)
{
    // The interface thread comes first: it handles the user's events between the batches.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), WorkerNiceness);
    if (thread.reader)
        readAll(thread);
    else
        makeAllRows(thread);
}

// More workers, once, when the details of the entries come slowly, and for a walk more readers.
void TScanJob::State::growIfSlow(qint64 fastestDetails)
{
    if (grown || fastestDetails < SlowDetailsNanoseconds)
        return;
    const std::shared_ptr<State> self = itself.lock();
    const std::lock_guard<std::mutex> lock(threadsLock);
    if (grown.exchange(true) || cancelled)
        return;
    for (int i = LocalWorkers(); i < SlowWorkers; ++i)
        startThread(self, std::make_unique<Thread>());
    for (int i = walk.subfolders() ? LocalReaders : SlowReaders; i < SlowReaders; ++i) {
        auto reader = std::make_unique<Thread>();
        reader->reader = true;
        startThread(self, std::move(reader));
    }
}

// The folders' entries, read one group after the other while the workers have room for them,
// one folder after the other as the walk gives them. A folder is read in one stream, which the
// system gives at its own pace: read by the workers in turn under a lock, the stream stood still
// while the next worker woke up (bench_scan on a busy machine). A group goes to the workers
// once full, or before the reader waits for a folder; where the details come slowly, at each
// folder's end, since the workers then wait for each entry's details anyway.
void TScanJob::State::readAll(Thread &thread)
{
    TFolderEntries &group = thread.entries;
    Reading &reading = thread.reading;
    while (!cancelled) {
        if (!reading.folder) {
            if (!nextFolder(group, reading))
                break;
            const std::optional<bool> entered = enter(reading, &thread);
            if (!entered)
                return;
            if (!*entered)
                continue;
        }
        const std::optional<bool> more = readEntries(group, reading, &thread);
        if (!more)
            return;
        if (!*more)
            endFolder(reading, true);
        if (grown || group.count() >= EntriesAtOnce || group.spans.size() >= FoldersAtOnce)
            queue(group, reading);
    }
    --readers;
}

// The reader's next folder, nothing once the walk is over. Before it waits for one, what it holds
// goes to the workers: the walk may end with it.
bool TScanJob::State::nextFolder(TFolderEntries &group, Reading &reading)
{
    bool done = false;
    reading.folder = walk.tryNext(done);
    if (reading.folder)
        return true;
    queue(group, reading);
    reading.folder = walk.next();
    return reading.folder != nullptr;
}

// Hands the reader's group to the workers; the folders it ended are then done.
void TScanJob::State::queue(TFolderEntries &group, Reading &reading)
{
    entries.push(group);
    countQueued(reading);
}

// Opens the reading's folder where it is a subfolder; false where it is not entered (then
// ended), nothing where the thread was given up in the call.
std::optional<bool> TScanJob::State::enter(Reading &reading, Thread *thread)
{
    TWalkFolder &folder = *reading.folder;
    reading.read = 0;
    if (folder.reader)
        return true;
    const Call call = thread ? thread->enterCall(cancelled, Now()) : Call::Go;
    if (call == Call::GivenUp)
        return std::nullopt;
    TSubfolder subfolder;
    if (call == Call::Go)
        subfolder = OpenSubfolder(folder.path);
    if (thread && !thread->leaveCall())
        return std::nullopt;
    if (subfolder.error != 0)
        failFolder(folder, subfolder.error);
    if (subfolder.reader && walk.firstVisit(subfolder.device, subfolder.inode)) {
        folder.reader = std::move(subfolder.reader);
        return true;
    }
    endFolder(reading, thread != nullptr);
    return false;
}

// The reading of the folder is over: its subfolders go to the walk. The folder is done once its
// entries are queued: those a reader holds (held) go with its group (queue), others are at once.
void TScanJob::State::endFolder(Reading &reading, bool held)
{
    if (!reading.keys && !reading.subfolders.empty())
        reading.keys = std::make_unique<TSortKeys>(QLocale());
    walk.read(*reading.folder, std::move(reading.subfolders), reading.keys.get());
    reading.subfolders.clear();
    reading.folder.reset();
    ++reading.unqueued;
    if (!held)
        countQueued(reading);
}

// The folders ended whose entries are now queued are done; the entries end with the walk's last.
void TScanJob::State::countQueued(Reading &reading)
{
    const int folders = std::exchange(reading.unqueued, 0);
    if (folders > 0 && walk.queued(folders))
        entries.close();
}

// A folder that can't be read further: the listed one fails the listing, a subfolder is
// counted.
void TScanJob::State::failFolder(const TWalkFolder &folder, int error)
{
    if (folder.number == 0)
        handOff.fail(error);
    else
        handOff.countUnreadableFolder(error, folder.key);
}

// Whether an entry is a folder to walk into: never through a link. Nothing where the thread was
// given up in a call for its status.
std::optional<bool> TScanJob::State::isSubfolder(
    const TWalkFolder &folder, const dirent *entry, Thread *thread)
{
    if (entry->d_type != DT_UNKNOWN)
        return TFolderReader::IsFolderType(entry);
    const Call call = thread ? thread->enterCall(cancelled, Now()) : Call::Go;
    if (call == Call::GivenUp)
        return std::nullopt;
    struct stat status;
    const bool isFolder = call == Call::Go
        && fstatat(folder.descriptor(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISDIR(status.st_mode);
    if (thread && !thread->leaveCall())
        return std::nullopt;
    return isFolder;
}

// Reads a group of the reading's entries, on a reader (thread) or on the interface thread;
// answers whether its folder has more, nothing where the reader was given up in a call. The
// folders among them go to the walk's subfolders, where it has them, or are left out.
std::optional<bool> TScanJob::State::readEntries(
    TFolderEntries &group, Reading &reading, Thread *thread)
{
    TWalkFolder &folder = *reading.folder;
    const int before = group.count();
    group.startSpan(reading.folder, reading.read);
    while (group.count() < EntriesAtOnce) {
        const Call call = thread ? thread->enterCall(cancelled, Now()) : Call::Go;
        if (call != Call::Go)
            return call == Call::GivenUp ? std::nullopt : std::optional<bool>(false);
        const dirent *entry = folder.reader->next();
        if (thread && !thread->leaveCall())
            return std::nullopt;
        if (!entry) {
            if (folder.reader->error() != 0)
                failFolder(folder, folder.reader->error());
            reading.read += group.count() - before;
            // A folder without files holds no span: it is closed at once.
            if (group.count() == before)
                group.spans.pop_back();
            return false;
        }
        if (!walk.subfolders()) {
            if (!TFolderReader::IsFolderType(entry))
                group.append(entry->d_name, entry->d_type);
            continue;
        }
        const std::optional<bool> subfolder = isSubfolder(folder, entry, thread);
        if (!subfolder)
            return std::nullopt;
        if (*subfolder)
            reading.subfolders.emplace_back(entry->d_name);
        else
            group.append(entry->d_name, entry->d_type);
    }
    reading.read += group.count() - before;
    return true;
}

// The worker's own texts and collator are freed here, before the job can end: the interface
// thread, which waits for the workers once the job is done, would otherwise wait for that too
// (bench_scan's longest pause, a million files' dates).
void TScanJob::State::makeAllRows(Thread &thread)
{
    thread.worker = std::make_unique<Worker>(types);
    // A worker that takes over a given-up one's entries starts with them.
    bool more = thread.entries.count() > 0 || entries.pop(thread.entries);
    while (more) {
        // A batch for each folder's span: a batch's rows are all of one folder. The details are
        // slow where none of the group's came fast: a tiny folder's two entries may both wait
        // for a processor.
        qint64 fastest = std::numeric_limits<qint64>::max();
        for (std::size_t span = 0; span < thread.entries.spans.size(); ++span) {
            const std::optional<qint64> spanFastest
                = makeRows(thread.entries, span, *thread.worker, thread.batch, &thread);
            // Given up in a call: what it made and held is the interface's.
            if (!spanFastest)
                return;
            fastest = std::min(fastest, *spanFastest);
            if (!thread.batch.rows.isEmpty())
                deliver(std::move(thread.batch));
            thread.batch = TScanBatch();
        }
        growIfSlow(fastest);
        handOff.freeSpent();
        // Its folders are closed with their last group, here rather than under the queue's lock.
        thread.entries.spans.clear();
        more = entries.pop(thread.entries);
    }
    thread.worker.reset();
    if (--running == 0 && !leftForTheInterface)
        finishOnce();
}

// Makes the entries of the group's span into rows, on a worker (thread) or on the interface
// thread; answers the quickest answer to a call for details, nothing where the worker was given
// up.
std::optional<qint64> TScanJob::State::makeRows(const TFolderEntries &group, std::size_t span,
    Worker &worker, TScanBatch &batch, Thread *thread)
{
    qint64 fastest = std::numeric_limits<qint64>::max();
    // A call lasts at most until the next one starts: one reading of the clock a row, not two
    // (the second was 1.5 % of a listing's processor time, perf over bench_scan --list).
    std::optional<qint64> lastAsked;
    const TWalkFolder &folder = *group.spans[span].folder;
    const int begin = group.spans[span].begin;
    const int end = group.end(span);
    batch.rows.reserve(end - begin);
    batch.types.reserve(std::size_t(end - begin));
    for (int i = begin; i < end; ++i) {
        const char *name = group.name(i);
        // A name left out costs no call for its details, a round trip on a share.
        if (!filter.isEmpty() && !filter.matches(DisplayName(QByteArrayView(name))))
            continue;
        struct stat status;
        const qint64 asked = Now();
        if (lastAsked)
            fastest = std::min(fastest, asked - *lastAsked);
        lastAsked = asked;
        if (thread)
            thread->at = i;
        const Call call = thread ? thread->enterCall(cancelled, asked)
                                 : (cancelled ? Call::Cancelled : Call::Go);
        if (call == Call::GivenUp)
            return std::nullopt;
        if (call == Call::Cancelled)
            break;
        const int error
            = EntryStatus(folder.descriptor(), name, group.types[std::size_t(i)], &status);
        if (thread && !thread->leaveCall())
            return std::nullopt;
        // Gone since the folder was read: not a file of it any more.
        if (error != 0 && error != ENOENT)
            handOff.countUnreadable(
                error, folder.key, group.spans[span].first + (i - begin), folder.relative + name);
        if (error != 0 || S_ISDIR(status.st_mode))
            continue;
        const int length = int(std::strlen(name));
        const QByteArrayView bytes(name, length);
        const QString caption = DisplayName(bytes);
        worker.keys.append(caption, bytes, QByteArrayView(folder.key));
        const int type = types.matchingType(name, length);
        batch.types.push_back(type);
        TListRow &row = batch.rows.addRow();
        row.folder = folder.number;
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
    if (lastAsked)
        fastest = std::min(fastest, Now() - *lastAsked);
    batch.rows.finish();
    batch.keys = worker.keys.take();
    batch.order = SortedOrder(batch.keys);
    batch.folder = folder.number;
    batch.folderShown = folder.shown;
    return fastest;
}

void TScanJob::State::deliver(TScanBatch batch)
{
    TScanOrder::Run run
        = order.add(batch.keys, batch.order, [this, &batch] { handOff.put(std::move(batch)); });
    order.mergeUp(std::move(run), cancelled);
}

void TScanJob::State::finishOnce()
{
    if (!finished.exchange(true))
        handOff.finish(order.finish(LocalWorkers(), cancelled));
}

void TScanJob::State::cancel()
{
    cancelled = true;
    walk.cancel();
    entries.cancel();
}

void TScanJob::State::giveUpStuck()
{
    std::vector<Thread *> stuck;
    {
        const std::lock_guard<std::mutex> lock(threadsLock);
        for (const std::unique_ptr<Thread> &thread : threads) {
            if (!thread->giveUpInCall(stuckAfter))
                continue;
            thread->thread.detach();
            stuck.push_back(thread.get());
        }
    }
    for (Thread *thread : stuck) {
        if (!thread->reader) {
            takeOver(*thread);
            continue;
        }
        // Its folder ends with the entries read so far, which go to the workers with the others
        // it held; a new reader takes the walk's other folders.
        --readers;
        Reading &left = thread->reading;
        entries.pushNow(thread->entries);
        Reading ended;
        ended.unqueued = left.unqueued;
        if (left.folder) {
            failFolder(*left.folder, TScanFailures::NotAnswering);
            // The thread keeps its own hold on the folder: its call may still read it.
            ended.folder = left.folder;
            ended.subfolders = std::move(left.subfolders);
            endFolder(ended, false);
        } else {
            countQueued(ended);
        }
        if (walk.subfolders()) {
            auto reader = std::make_unique<Thread>();
            reader->reader = true;
            const std::lock_guard<std::mutex> lock(threadsLock);
            startThread(itself.lock(), std::move(reader));
        }
    }
}

// What a worker given up in a call leaves: its entry, counted as unreadable; the rows it made,
// handed over; its other entries, for a new worker or else the interface.
void TScanJob::State::takeOver(Thread &stuck)
{
    const TFolderEntries &group = stuck.entries;
    const std::size_t span = group.spanOf(stuck.at);
    const TWalkFolder &folder = *group.spans[span].folder;
    handOff.countUnreadable(TScanFailures::NotAnswering, folder.key,
        group.spans[span].first + (stuck.at - group.spans[span].begin),
        folder.relative + group.name(stuck.at));
    stuck.batch.rows.finish();
    stuck.batch.keys = stuck.worker->keys.take();
    stuck.batch.order = SortedOrder(stuck.batch.keys);
    stuck.batch.folder = folder.number;
    stuck.batch.folderShown = folder.shown;
    if (!stuck.batch.rows.isEmpty())
        deliver(std::move(stuck.batch));
    stuck.worker.reset();
    auto next = std::make_unique<Thread>();
    next->entries = group.from(stuck.at + 1);
    if (next->entries.count() > 0) {
        TFolderEntries rest = next->entries;
        const std::lock_guard<std::mutex> lock(threadsLock);
        if (!startThread(itself.lock(), std::move(next))) {
            leftovers.push_back(std::move(rest));
            leftForTheInterface = true;
        }
    }
    // The worker's place: where it was the last, the interface ends the job (workSlice).
    --running;
}

// A slice of the rows made on the interface thread, where no worker runs: from entries left by
// a given-up worker, the reader's queue or, without a reader, the folder itself. The job ends
// here when none is left.
void TScanJob::State::workSlice()
{
    if (running > 0 || finished)
        return;
    if (!sliceWorker)
        sliceWorker = std::make_unique<Worker>(types);
    const qint64 started = Now();
    while (Now() - started < SliceNanoseconds) {
        const TEntryQueue::Taken taken = nextSliceEntries();
        if (taken == TEntryQueue::Taken::NoneYet)
            return;
        if (taken == TEntryQueue::Taken::NoMore) {
            sliceWorker.reset();
            finishOnce();
            return;
        }
        for (std::size_t span = 0; span < sliceEntries.spans.size(); ++span) {
            TScanBatch batch;
            makeRows(sliceEntries, span, *sliceWorker, batch, nullptr);
            if (!batch.rows.isEmpty())
                deliver(std::move(batch));
        }
        handOff.freeSpent();
    }
}

TEntryQueue::Taken TScanJob::State::nextSliceEntries()
{
    if (!leftovers.empty()) {
        sliceEntries = std::move(leftovers.front());
        leftovers.pop_front();
        return TEntryQueue::Taken::Popped;
    }
    if (cancelled)
        return TEntryQueue::Taken::NoMore;
    const TEntryQueue::Taken queued = entries.tryPop(sliceEntries);
    if (queued != TEntryQueue::Taken::NoneYet || readers > 0)
        return queued;
    // No reader left: the interface reads the walk's folders itself.
    while (!sliceReading.folder) {
        bool done = false;
        sliceReading.folder = walk.tryNext(done);
        if (!sliceReading.folder)
            return done ? TEntryQueue::Taken::NoMore : TEntryQueue::Taken::NoneYet;
        enter(sliceReading, nullptr);
    }
    sliceEntries.clear();
    if (!*readEntries(sliceEntries, sliceReading, nullptr))
        endFolder(sliceReading, false);
    return TEntryQueue::Taken::Popped;
}

TScanJob::TScanJob(std::unique_ptr<TFolderReader> folder, const QByteArray &path, bool subfolders,
    const TFileTypes &types, std::chrono::milliseconds stuckAfter, TNamePatterns filter)
    : m_state(std::make_shared<State>(std::move(folder), path, subfolders, types,
        std::chrono::duration_cast<std::chrono::nanoseconds>(stuckAfter).count(),
        std::move(filter)))
{
    m_state->start(m_state);
}

TScanJob::~TScanJob()
{
    m_state->cancel();
    // Once cancelled no thread starts another. A thread in a call is left to end by itself,
    // with the state it shares; the others stop at once, and are waited for.
    std::vector<std::thread> ending;
    {
        const std::lock_guard<std::mutex> lock(m_state->threadsLock);
        for (const std::unique_ptr<Thread> &thread : m_state->threads) {
            if (thread->givenUp())
                continue;
            if (thread->giveUpInCall())
                thread->thread.detach();
            else
                ending.push_back(std::move(thread->thread));
        }
    }
    for (std::thread &thread : ending)
        thread.join();
}

TBatchHandOff &TScanJob::handOff()
{
    return m_state->handOff;
}

void TScanJob::cancel()
{
    m_state->cancel();
}

void TScanJob::tend()
{
    m_state->giveUpStuck();
    m_state->workSlice();
}
