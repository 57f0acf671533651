#pragma once

#include "tfolderwalk.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

// Names read from a folder, one after the other, each with its type as the folder gives it: what
// a worker takes at once.
struct TFolderEntries
{
    TFolderWalk::Folder folder; // the folder they were read from, for their details
    QByteArray names; // nul-terminated names, end to end
    std::vector<int> starts;
    std::vector<unsigned char> types;
    qint64 first = 0; // the place of the first among the folder's entries

    int count() const { return int(starts.size()); }
    const char *name(int index) const { return names.constData() + starts[std::size_t(index)]; }
    void append(const char *name, unsigned char type);
    // Emptied, not freed: entries go round between the reader and the workers.
    void clear();
};

// The bounded queue of entries between the thread that reads a folder and the workers that ask
// for their details: the reader waits while it holds that many groups, and the groups the
// workers are done with go back to it to be filled again.
class TEntryQueue
{
public:
    explicit TEntryQueue(std::size_t most);
    Q_DISABLE_COPY(TEntryQueue)

    // Queues entries (none: nothing) once there is room, last when the folder has no more;
    // entries then holds a group to fill next.
    void push(TFolderEntries &entries, bool last);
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
    // Moves the first queued entries into entries and lets the lock go.
    void takeFront(std::unique_lock<std::mutex> &lock, TFolderEntries &entries);

    const std::size_t m_most;
    std::mutex m_lock;
    std::condition_variable m_ready; // entries, the folder's end or the job's
    std::condition_variable m_room; // room for the next entries, or the job's end
    std::deque<TFolderEntries> m_queued;
    std::vector<TFolderEntries> m_spare;
    bool m_folderDone = false;
    bool m_cancelled = false;
};
