#pragma once

#include "tnamepatterns.h"

#include <QByteArray>
#include <QLocale>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

// One entry that a save dialog lists: a folder, or a file whose name matches the dialog's type.
struct TDialogEntry
{
    QByteArray name; // as the file system spells it
    qint64 size = 0;
    qint64 modified = 0; // seconds since the epoch
    int type = -1; // index into the reading's type names; -1 for a folder
    int rank = -1; // place in name order, once the whole folder is read
    bool folder = false;
};

// A folder's subfolders and the files that match a save dialog's patterns, read on a thread
// of its own through the scan's reader and handed to the interface thread in batches: the
// entries that match no pattern are never kept, nor is anything watched. Qt's own dialog
// reads, sorts and watches every entry on the interface thread: measured from outside over a
// folder of 1,000,000 files (1 in 12 a .txt), its window answered steadily only after 24 s.
// Dropping the reading abandons its thread, which ends on its own at its next entry: a call
// stuck on a mount that no longer answers never holds the window.
class TMatchingEntries : public QObject
{
    Q_OBJECT
public:
    // Names hidden by a dot are left out; patterns ("*.txt") match names as the file list
    // shows them, in either letter case, as its filter does.
    TMatchingEntries(const QByteArray &folder, const QStringList &patterns, const QLocale &locale);
    ~TMatchingEntries() override;
    Q_DISABLE_COPY(TMatchingEntries)

    // Runs on the interface thread with each batch, in the order the folder gives them, and
    // with the names of the types that the entries read so far refer to.
    std::function<void(std::vector<TDialogEntry> &&batch, const QStringList &typeNames)> OnEntries;
    // Runs once the folder is read: each entry's place in name order (folders first), by
    // arrival, and the errno of a failure to read the folder (0 if none).
    std::function<void(std::vector<int> &&ranks, int error)> OnEnd;

private:
    struct Shared;
    static void Read(const std::shared_ptr<Shared> &shared, const QByteArray &folder,
        const TNamePatterns &patterns, const QLocale &locale);
    Q_INVOKABLE void takeBatches();

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
