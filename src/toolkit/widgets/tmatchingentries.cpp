#include "tmatchingentries.h"

#include "displayname.h"
#include "tfiletypes.h"
#include "tfolderreader.h"
#include "tsortkeys.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <numeric>
#include <sys/stat.h>

namespace {

// Entries handed over at once: the interface thread appends a batch in well under a
// millisecond, and a folder's first rows show before the reading ends.
constexpr std::size_t BatchSize = 1000;

// The status of an entry, through a link where it leads; a dangling link's own.
bool EntryStatus(int folder, const char *name, struct stat *status)
{
    return fstatat(folder, name, status, 0) == 0
        || fstatat(folder, name, status, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

// What the reading thread and the interface thread share; the thread keeps it alive past the
// reader that started it.
struct TMatchingEntries::Shared
{
    std::mutex mutex;
    std::atomic<bool> abandoned {false};
    TMatchingEntries *receiver = nullptr; // the reader, while it lives
    bool posted = false; // a call is on its way to the receiver
    std::vector<TDialogEntry> entries;
    QStringList typeNames;
    bool ended = false;
    std::vector<int> ranks;
    int error = 0;

    // Tells the receiver, once until it takes what waits; the lock is held. The call, queued by
    // name, carries nothing of this thread's (what waits is taken under the lock) and is made
    // and freed within Qt, whose own hand-overs ThreadSanitizer's runs leave out.
    void notify()
    {
        if (receiver && !posted) {
            posted = true;
            QMetaObject::invokeMethod(receiver, "takeBatches", Qt::QueuedConnection);
        }
    }
    void deliver(std::vector<TDialogEntry> &batch, const QStringList &names)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        entries.insert(entries.end(), std::make_move_iterator(batch.begin()),
            std::make_move_iterator(batch.end()));
        typeNames = names;
        batch.clear();
        notify();
    }
    void end(std::vector<int> &&order, int failure)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        ranks = std::move(order);
        error = failure;
        notify();
    }
};

namespace {

// Hands out one index per type name, in the order they first come.
class TypeNames
{
public:
    int indexOf(const QString &name)
    {
        const auto found = m_index.constFind(name);
        if (found != m_index.constEnd())
            return *found;
        m_names << name;
        return *m_index.insert(name, int(m_names.size() - 1));
    }
    const QStringList &names() const { return m_names; }

private:
    QHash<QString, int> m_index;
    QStringList m_names;
};

// The places of the entries in name order, folders first, as Qt's dialog sorts them: digits
// by their value, letter case aside. The keys lie end to end in large blocks: one object per
// key (QCollatorSortKey) left 15 MB of the reading thread's heap to the process after the
// dialog closed, over a million files (bench_savedialog), against 7 to 9 MB so.
std::vector<int> NameRanks(const std::vector<bool> &folders, const TSortKeys &keys)
{
    std::vector<int> order(std::size_t(keys.count()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (folders[a] != folders[b])
            return bool(folders[a]);
        return TSortKeys::compare(keys.key(a), keys.key(b)) < 0;
    });
    std::vector<int> ranks(order.size());
    for (std::size_t place = 0; place < order.size(); ++place)
        ranks[order[place]] = int(place);
    return ranks;
}

} // namespace

TMatchingEntries::TMatchingEntries(
    const QByteArray &folder, const QStringList &patterns, const QLocale &locale)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->receiver = this;
    try {
        m_thread = std::thread(Read, m_shared, folder, TNamePatterns(patterns), locale);
    } catch (const std::system_error &) {
        // No thread to be had (a process limit): the dialog shows the folder empty rather
        // than read it on the interface thread, where a slow mount would hold the window.
        m_shared->end({}, EAGAIN);
    }
}

TMatchingEntries::~TMatchingEntries()
{
    bool ended = false;
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->receiver = nullptr;
        ended = m_shared->ended;
    }
    m_shared->abandoned = true;
    if (!m_thread.joinable())
        return;
    // A thread whose reading has ended only returns; one still reading may be held by a
    // stuck mount, and ends on its own at its next entry.
    if (ended)
        m_thread.join();
    else
        m_thread.detach();
}

void TMatchingEntries::takeBatches()
{
    std::vector<TDialogEntry> entries;
    QStringList typeNames;
    bool ended = false;
    std::vector<int> ranks;
    int error = 0;
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->posted = false;
        entries.swap(m_shared->entries);
        typeNames = m_shared->typeNames;
        ended = m_shared->ended;
        ranks.swap(m_shared->ranks);
        error = m_shared->error;
    }
    if (!entries.empty() && OnEntries)
        OnEntries(std::move(entries), typeNames);
    if (ended && OnEnd)
        OnEnd(std::move(ranks), error);
}

void TMatchingEntries::Read(const std::shared_ptr<Shared> &shared, const QByteArray &folder,
    const TNamePatterns &patterns, const QLocale &locale)
{
    TFolderReader reader(folder);
    // Made here: reading the MIME glob lists is no work for the interface thread.
    const TFileTypes types;
    TypeNames typeNames;
    TSortKeys keys(locale, true);
    std::vector<bool> folders;
    std::vector<TDialogEntry> batch;
    while (const dirent *entry = reader.next()) {
        if (shared->abandoned)
            return;
        if (TFolderReader::IsHiddenName(entry->d_name))
            continue;
        const bool isFolder = reader.isFolderEntry(entry);
        const QString shown = DisplayName(QByteArrayView(entry->d_name));
        struct stat status;
        if ((!isFolder && !patterns.matches(shown))
            || !EntryStatus(reader.descriptor(), entry->d_name, &status))
            continue;
        TDialogEntry found;
        found.name = QByteArray(entry->d_name);
        found.folder = isFolder;
        found.size = status.st_size;
        found.modified = status.st_mtime;
        if (!isFolder)
            found.type
                = typeNames.indexOf(types.typeName(found.name.constData(), int(found.name.size())));
        keys.append(shown, found.name);
        folders.push_back(isFolder);
        batch.push_back(std::move(found));
        if (batch.size() == BatchSize)
            shared->deliver(batch, typeNames.names());
    }
    if (!batch.empty())
        shared->deliver(batch, typeNames.names());
    shared->end(NameRanks(folders, keys), reader.error());
}
