/*
 * Gathers small writes in memory and passes them in blocks to an unlinked temporary file. create()
 * must succeed before anything is written, and flushAll() must follow the last write, since the
 * destructor closes the file without flushing. The first error sticks: every later write is
 * refused.
 */
#include "tqrspool.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The PDF writer sends many small pieces: they go to the file in blocks of this size.
constexpr qsizetype BlockSize = 256 * 1024;

} // namespace

TQRSpool::TQRSpool(QObject *parent)
    : QIODevice(parent)
{
}

TQRSpool::~TQRSpool()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TQRSpool::create()
{
    QByteArray path = QFile::encodeName(QDir::tempPath()) + "/listorama-impression-XXXXXX";
    m_fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_error = errno;
        return false;
    }
    ::unlink(path.constData());
    m_buffer.reserve(BlockSize);
    return open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool TQRSpool::flushAll()
{
    if (!m_buffer.isEmpty() && m_error == 0)
        writeOut(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    return m_error == 0;
}

qint64 TQRSpool::readData(char *, qint64)
{
    return -1;
}

qint64 TQRSpool::writeData(const char *data, qint64 size)
{
    if (m_error != 0)
        return -1;
    if (m_buffer.size() + size > BlockSize && !flushAll())
        return -1;
    // The buffer is empty here, since any earlier bytes plus this size would have exceeded
    // BlockSize and been flushed; writing directly therefore keeps the order.
    if (size >= BlockSize)
        return writeOut(data, size) ? size : -1;
    m_buffer.append(data, size);
    return size;
}

bool TQRSpool::writeOut(const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t done = ::write(m_fd, data, size_t(size));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            // A write that returns 0 sets no errno, so ENOSPC keeps m_error nonzero.
            m_error = done < 0 ? errno : ENOSPC;
            return false;
        }
        data += done;
        size -= done;
        m_written += done;
    }
    return true;
}
