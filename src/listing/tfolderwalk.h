#pragma once

#include "tfolderreader.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <sys/types.h>
#include <utility>
#include <vector>

class TSortKeys;

// A folder of a listing, shared by the groups of its entries that wait for their details.
struct TWalkFolder
{
    quint32 number = 0; // 0 for the listed folder; its rows' TListRow::folder
    QByteArray key; // its rows' keys start with it (TSortKeys::SubfolderKey)
    QByteArray path; // absolute, as the file system spells it
    QByteArray relative; // from the listed folder, as the file system spells it, "/" after it
    QString shown; // the same, each part shown by the display rule of names
    std::unique_ptr<TFolderReader> reader; // once entered

    int descriptor() const { return reader ? reader->descriptor() : -1; }
};

// The folders of a listing, read by several threads at once: the listed folder, then, with
// subfolders, every folder found below it. Each folder's subfolders are put in the list's order
// when its reading ends, which gives their keys, so that every row's key is known when it is
// made and the rows merge into the walk's order (folder by folder, depth first) as they come,
// whatever order the folders are read in. On a share, where each folder costs round trips,
// reading several at once is what makes a walk fast (bench_scan --tree on the slow mount).
class TFolderWalk
{
public:
    using Folder = std::shared_ptr<TWalkFolder>;

    // The walk of the listed folder, open at listed, at that path; its subfolders too where
    // asked.
    TFolderWalk(std::unique_ptr<TFolderReader> listed, const QByteArray &path, bool subfolders);
    Q_DISABLE_COPY(TFolderWalk)

    bool subfolders() const { return m_subfolders; }
    // The next folder to read, the listed folder open, a subfolder to be opened (OpenSubfolder)
    // and entered; waits while other folders are read, whose subfolders may come. Nothing once
    // every folder is read, or the walk is cancelled.
    Folder next();
    // The same without waiting; nothing where none waits now. done says whether the walk is
    // over.
    Folder tryNext(bool &done);
    // Whether a subfolder just opened is met for the first time (a bind mount met twice is
    // entered once).
    bool firstVisit(dev_t device, ino_t inode);
    // The reading of a folder is over, with these subfolders (their names as read, in any
    // order), which keys (the calling thread's own, given where there are subfolders) puts in
    // the list's order. The folder still counts until its entries are queued (queued).
    void read(TWalkFolder &folder, std::vector<QByteArray> subfolders, TSortKeys *keys);
    // The entries of that many folders read are queued for the workers; true when they were the
    // walk's last.
    bool queued(int folders);
    // Wakes every thread waiting for a folder, for good.
    void cancel();

private:
    static std::vector<Folder> ordered(
        const TWalkFolder &folder, const std::vector<QByteArray> &subfolders, TSortKeys *keys);

    const bool m_subfolders;
    std::mutex m_lock; // over everything below
    std::condition_variable m_ready; // a folder to read, the walk's end or cancel
    std::deque<Folder> m_waiting;
    int m_unfinished = 1; // folders waiting, being read, or whose entries wait to be queued
    quint32 m_numbers = 1; // the next subfolder's number
    std::set<std::pair<dev_t, ino_t>> m_seen;
    bool m_cancelled = false;
};
