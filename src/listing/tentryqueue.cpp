#include "tentryqueue.h"

#include <algorithm>
#include <cstring>

void TFolderEntries::append(const char *name, unsigned char type)
{
    starts.push_back(int(names.size()));
    names.append(name, qsizetype(std::strlen(name)) + 1);
    types.push_back(type);
}

std::size_t TFolderEntries::spanOf(int index) const
{
    const auto after = std::upper_bound(spans.begin(), spans.end(), index,
        [](int at, const Span &span) { return at < span.begin; });
    return std::size_t(after - spans.begin()) - 1;
}

void TFolderEntries::startSpan(TFolderWalk::Folder folder, qint64 first)
{
    spans.push_back({std::move(folder), first, count()});
}

TFolderEntries TFolderEntries::from(int index) const
{
    TFolderEntries rest;
    for (std::size_t span = spanOf(index); span < spans.size(); ++span) {
        const int begin = std::max(index, spans[span].begin);
        if (begin == end(span))
            continue;
        rest.startSpan(spans[span].folder, spans[span].first + (begin - spans[span].begin));
        for (int i = begin; i < end(span); ++i)
            rest.append(name(i), types[std::size_t(i)]);
    }
    return rest;
}

void TFolderEntries::clear()
{
    names.resize(0);
    starts.clear();
    types.clear();
    spans.clear();
}

TEntryQueue::TEntryQueue(std::size_t most)
    : m_most(most)
{
}

void TEntryQueue::push(TFolderEntries &entries)
{
    if (entries.count() == 0)
        return;
    std::unique_lock<std::mutex> lock(m_lock);
    // Said again at each wake-up: another reader may have filled the queue meanwhile.
    while (m_queued.size() >= m_most && !m_cancelled) {
        m_full = true;
        m_room.wait(lock);
    }
    put(lock, entries);
}

void TEntryQueue::pushNow(TFolderEntries &entries)
{
    if (entries.count() == 0)
        return;
    std::unique_lock<std::mutex> lock(m_lock);
    put(lock, entries);
}

void TEntryQueue::put(std::unique_lock<std::mutex> &lock, TFolderEntries &entries)
{
    m_queued.push_back(std::move(entries));
    if (!m_spare.empty()) {
        entries = std::move(m_spare.back());
        m_spare.pop_back();
    }
    lock.unlock();
    entries.clear();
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
    entries = std::move(m_queued.front());
    m_queued.pop_front();
    // Readers that found the queue full wait until it is half empty, then fill it again in a
    // row: woken at each group taken, they took turns with the workers, a wake-up a group (a
    // tree of tiny folders). Every one may push then, where a walk's readers wait together.
    const bool room = m_full && m_queued.size() <= m_most / 2;
    if (room)
        m_full = false;
    lock.unlock();
    if (room)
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
