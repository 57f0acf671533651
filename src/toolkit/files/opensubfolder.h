#pragma once

#include "tfolderreader.h"

#include <QByteArray>

#include <memory>
#include <sys/types.h>

// A subfolder as a walk of folders finds it: open for reading, left out (a link, a file system
// of the kernel's own, an automount point not yet mounted), or unreadable (error set).
struct TSubfolder
{
    std::unique_ptr<TFolderReader> reader; // open where the walk enters it
    int error = 0; // the errno of the failure to open it
    dev_t device = 0; // which folder it is, where open: a folder met twice is entered once
    ino_t inode = 0;
};

// Opens the folder at that path to walk into it. Never through a symbolic link; never onto the
// kernel's pseudo file systems (proc, sysfs, cgroup, debugfs and the like, by their statfs type:
// their files are no one's documents, and some of their reads never end or cost the system much),
// nor into an automount point not yet mounted, which a walk would mount.
TSubfolder OpenSubfolder(const QByteArray &path);
