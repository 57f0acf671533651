#include "tentryqueue.h"

#include <cstring>

void TFolderEntries::append(const char *name, unsigned char type)
{
    starts.push_back(int(names.size()));
    names.append(name, qsizetype(std::strlen(name)) + 1);
    types.push_back(type);
}

void TFolderEntries::clear()
{
    names.resize(0);
    starts.clear();
    types.clear();
    first = 0;
    folder.reset();
}

TEntryQueue::TEntryQueue(std::size_t most)
    : m_most(most)
{
}

void TEntryQueue::push(TFolderEntries &entries, bool last)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_room.wait(lock, [this] { return m_queued.size() < m_most || m_cancelled; });
    if (entries.count() > 0)
        m_queued.push_back(std::move(entries));
    m_folderDone = last;
    if (!m_spare.empty()) {
        entries = std::move(m_spare.back());
        m_spare.pop_back();
    }
    lock.unlock();
    entries.clear();
    if (last)
        m_ready.notify_all();
    else
        m_ready.notify_one();
}

bool TEntryQueue::pop(TFolderEntries &entries)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (entries.count() > 0)
        m_spare.push_back(std::move(entries));
    m_ready.wait(lock, [this] { return !m_queued.empty() || m_folderDone || m_cancelled; });
    if (m_queued.empty() || m_cancelled)
        return false;
    takeFront(lock, entries);
    return true;
}

TEntryQueue::Taken TEntryQueue::tryPop(TFolderEntries &entries)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_queued.empty() || m_cancelled)
        return m_folderDone || m_cancelled ? Taken::NoMore : Taken::NoneYet;
    if (entries.count() > 0)
        m_spare.push_back(std::move(entries));
    takeFront(lock, entries);
    return Taken::Popped;
}

void TEntryQueue::takeFront(std::unique_lock<std::mutex> &lock, TFolderEntries &entries)
{
    const bool wasFull = m_queued.size() == m_most;
    entries = std::move(m_queued.front());
    m_queued.pop_front();
    lock.unlock();
    // Every reader waiting waits for a full queue: each may push now, where a walk's readers
    // wait together.
    if (wasFull)
        m_room.notify_all();
}

void TEntryQueue::close()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_folderDone = true;
    }
    m_ready.notify_all();
}

void TEntryQueue::cancel()
{
    {
        // Under the lock, so that no reader or worker is between its look at it and its wait.
        const std::lock_guard<std::mutex> lock(m_lock);
        m_cancelled = true;
    }
    m_ready.notify_all();
    m_room.notify_all();
}
