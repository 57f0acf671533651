/*
 * Wraps one directory stream, opened from a path or a descriptor, and hands out its entries one by
 * one, keeping the errno of a failed open or read.
 */
#include "tfolderreader.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

TFolderReader::TFolderReader(const QByteArray &path)
    : m_stream(opendir(path.constData()))
{
    if (!m_stream)
        m_error = errno;
}

TFolderReader::TFolderReader(int descriptor)
    : m_stream(fdopendir(descriptor))
{
    if (m_stream)
        return;
    // Saved before close(), which may change errno.
    m_error = errno;
    close(descriptor);
}

TFolderReader::~TFolderReader()
{
    if (m_stream)
        closedir(m_stream);
}

int TFolderReader::descriptor() const
{
    return m_stream ? dirfd(m_stream) : -1;
}

const dirent *TFolderReader::next()
{
    if (!m_stream)
        return nullptr;
    while (true) {
        // readdir() returns null both at the end and on a failure; only errno tells them apart.
        errno = 0;
        const dirent *entry = readdir(m_stream);
        if (!entry) {
            if (errno != 0)
                m_error = errno;
            return nullptr;
        }
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            return entry;
    }
}

bool TFolderReader::isFolderEntry(const dirent *entry) const
{
    if (IsFolderType(entry))
        return true;
    if (!NeedsStatus(entry))
        return false;
    struct stat status;
    // With flags 0 a link is followed; a dangling one fails here and counts as no folder.
    return fstatat(descriptor(), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}
