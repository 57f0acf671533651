#pragma once

#include <QByteArray>

#include <dirent.h>

// A folder open for reading its entries, closed by itself. Both the folder tree and the file
// list read folders through it, so that they skip the same entries.
class TFolderReader
{
public:
    // Opens the folder (a path as the file system spells it); error() says why it could not.
    explicit TFolderReader(const QByteArray &path);
    // Reads the folder open at that descriptor, which it takes: closed with the reader, or at
    // once where it names no folder.
    explicit TFolderReader(int descriptor);
    ~TFolderReader();
    Q_DISABLE_COPY(TFolderReader)

    bool isOpen() const { return m_stream != nullptr; }
    // The folder's descriptor, for the entries' status (fstatat); -1 when not open.
    int descriptor() const;
    // The next entry, "." and ".." skipped; nullptr at the end or on a failure, which error()
    // then gives. Valid until the next call.
    const dirent *next();
    // The errno of the last failure to open or read the folder; 0 when there was none.
    int error() const { return m_error; }

    // An entry that certainly names a folder, by its type alone (no status asked).
    static bool IsFolderType(const dirent *entry) { return entry->d_type == DT_DIR; }
    // An entry whose type needs its status to be known: a link, or a file system that gives
    // no types.
    static bool NeedsStatus(const dirent *entry)
    {
        return entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
    }
    // A folder or a link to one, asking for the status only where the type does not say.
    bool isFolderEntry(const dirent *entry) const;
    // A name that a file manager hides: it starts with ".".
    static bool IsHiddenName(const char *name) { return name[0] == '.'; }

private:
    DIR *m_stream = nullptr;
    int m_error = 0;
};
