/*
 * Hands out the folders of a walk to be read, beginning with the listed folder. A folder is taken
 * with next or tryNext, the subfolders found in it go to read, which sorts them and puts them at
 * the end of the same queue, and queued then counts finished folders off. That count tells a queue
 * empty for the moment from the walk's end, so a folder's subfolders must be added before it is
 * counted off. One lock covers queue, count and folders seen.
 */
#include "tfolderwalk.h"

#include "displayname.h"
#include "tsortkeys.h"

#include <algorithm>
#include <numeric>
#include <sys/stat.h>

TFolderWalk::TFolderWalk(
    std::unique_ptr<TFolderReader> listed, const QByteArray &path, bool subfolders)
    : m_subfolders(subfolders)
{
    auto folder = std::make_shared<TWalkFolder>();
    folder->key = TSortKeys::ListedFolderKey();
    folder->path = path;
    folder->reader = std::move(listed);
    struct stat status;
    // Recorded at the start, so that firstVisit answers false for the listed folder itself.
    if (subfolders && fstat(folder->descriptor(), &status) == 0)
        m_seen.emplace(status.st_dev, status.st_ino);
    m_waiting.push_back(std::move(folder));
}

TFolderWalk::Folder TFolderWalk::next()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_ready.wait(lock, [this] { return !m_waiting.empty() || m_unfinished == 0 || m_cancelled; });
    if (m_waiting.empty() || m_cancelled)
        return nullptr;
    Folder folder = std::move(m_waiting.front());
    m_waiting.pop_front();
    return folder;
}

TFolderWalk::Folder TFolderWalk::tryNext(bool &done)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // Null with done false means that a folder still unfinished may bring more.
    done = m_cancelled || (m_waiting.empty() && m_unfinished == 0);
    if (m_waiting.empty() || m_cancelled)
        return nullptr;
    Folder folder = std::move(m_waiting.front());
    m_waiting.pop_front();
    return folder;
}

bool TFolderWalk::firstVisit(dev_t device, ino_t inode)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // Lookup and insertion are one step under the lock: two threads that reach the same folder
    // cannot both get true.
    return m_seen.emplace(device, inode).second;
}

void TFolderWalk::read(TWalkFolder &folder, std::vector<QByteArray> subfolders, TSortKeys *keys)
{
    std::vector<Folder> found = ordered(folder, subfolders, keys);
    if (found.empty())
        return;
    const std::lock_guard<std::mutex> lock(m_lock);
    for (Folder &subfolder : found) {
        // Numbered in sorted order under one hold of the lock, so the subfolders of one folder
        // have consecutive numbers.
        subfolder->number = m_numbers++;
        m_waiting.push_back(std::move(subfolder));
    }
    m_unfinished += int(found.size());
    m_ready.notify_all();
}

bool TFolderWalk::queued(int folders)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_unfinished -= folders;
    if (m_unfinished > 0)
        return false;
    // Threads waiting in next see the count at zero and get null.
    m_ready.notify_all();
    return true;
}

// The folder's subfolders in the list's order, outside the lock.
std::vector<TFolderWalk::Folder> TFolderWalk::ordered(
    const TWalkFolder &folder, const std::vector<QByteArray> &subfolders, TSortKeys *keys)
{
    if (subfolders.empty())
        return {};
    // The keys must start empty: key(i) has to belong to subfolders[i].
    keys->clear();
    std::vector<QString> shown;
    shown.reserve(subfolders.size());
    for (const QByteArray &name : subfolders) {
        shown.push_back(DisplayName(name));
        keys->append(shown.back(), name);
    }
    std::vector<int> order(subfolders.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
        [keys](int a, int b) { return TSortKeys::compare(keys->key(a), keys->key(b)) < 0; });
    std::vector<Folder> found;
    found.reserve(subfolders.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
        // If the third of three names sorts first, order begins with 2, and that name gets place 0
        // in its key.
        const std::size_t at = std::size_t(order[place]);
        auto subfolder = std::make_shared<TWalkFolder>();
        subfolder->key = TSortKeys::SubfolderKey(folder.key, quint32(place));
        subfolder->path = folder.path + (folder.path.endsWith('/') ? "" : "/") + subfolders[at];
        subfolder->relative = folder.relative + subfolders[at] + '/';
        subfolder->shown = folder.shown + shown[at] + QLatin1Char('/');
        found.push_back(std::move(subfolder));
    }
    keys->clear();
    return found;
}

void TFolderWalk::cancel()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_cancelled = true;
    m_ready.notify_all();
}
