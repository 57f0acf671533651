#pragma once

#include "tfolderwalk.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

// Names read from folders, one after the other, each with its type as its folder gives it: what
// a worker takes at once. A group spans several folders where they are small: a tree of tiny
// folders woke a worker for every folder, which took far longer than reading them (bench_scan
// --tree's tiny folders).
struct TFolderEntries
{
    // The entries of one folder, from begin up to the next span's.
    struct Span
    {
        TFolderWalk::Folder folder; // the folder they were read from, for their details
        qint64 first = 0; // the place of the span's first entry among the folder's entries
        int begin = 0; // the index of its first entry in the group
    };

    std::vector<Span> spans;
    QByteArray names; // nul-terminated names, end to end
    std::vector<int> starts;
    std::vector<unsigned char> types;

    int count() const { return int(starts.size()); }
    const char *name(int index) const { return names.constData() + starts[std::size_t(index)]; }
    // The index after the span's last entry.
    int end(std::size_t span) const
    {
        return span + 1 < spans.size() ? spans[span + 1].begin : count();
    }
    // The span that holds the entry.
    std::size_t spanOf(int index) const;
    // The entries appended next are the folder's, from that place among its entries.
    void startSpan(TFolderWalk::Folder folder, qint64 first);
    void append(const char *name, unsigned char type);
    // The group's entries from that index on, in a group of their own.
    TFolderEntries from(int index) const;
    // Emptied, not freed: entries go round between the reader and the workers.
    void clear();
};

// The bounded queue of entries between the threads that read folders and the workers that ask
// for their details: a reader that finds it full waits until it is half empty, and the groups
// the workers are done with go back to the readers to be filled again.
class TEntryQueue
{
public:
    explicit TEntryQueue(std::size_t most);
    Q_DISABLE_COPY(TEntryQueue)

    // Queues entries (none: nothing) once there is room; entries then holds a group to fill next.
    void push(TFolderEntries &entries);
    // The same at once, however full the queue: for the interface thread, which never waits.
    void pushNow(TFolderEntries &entries);
    // Gives entries, made into rows, back and waits for the next; false at the folder's end or
    // once cancelled.
    bool pop(TFolderEntries &entries);
    // The same without waiting: Popped, or why not.
    enum class Taken { Popped, NoneYet, NoMore };
    Taken tryPop(TFolderEntries &entries);
    // Ends the folder where its reader was given up: what is queued is still given.
    void close();
    // Wakes every reader and worker waiting, for good.
    void cancel();

private:
    // Queues the entries and lets the lock go.
    void put(std::unique_lock<std::mutex> &lock, TFolderEntries &entries);
    // Moves the first queued entries into entries and lets the lock go.
    void takeFront(std::unique_lock<std::mutex> &lock, TFolderEntries &entries);

    const std::size_t m_most;
    std::mutex m_lock;
    std::condition_variable m_ready; // entries, the folder's end or the job's
    std::condition_variable m_room; // room for the next entries, or the job's end
    std::deque<TFolderEntries> m_queued;
    std::vector<TFolderEntries> m_spare;
    bool m_full = false; // a reader waits for room
    bool m_folderDone = false;
    bool m_cancelled = false;
};
