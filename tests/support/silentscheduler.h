#pragma once

// A print scheduler that takes every connection and never answers: a socket that listens and is
// never read, as a scheduler stuck on a dead disk or stopped by a signal would be.

#include <QFile>
#include <QString>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class SilentScheduler
{
public:
    explicit SilentScheduler(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (size_t(m_path.size()) >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, m_path.constData(), size_t(m_path.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd >= 0
            && (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
                || ::listen(m_fd, 16) != 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~SilentScheduler()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            ::unlink(m_path.constData());
        }
    }
    Q_DISABLE_COPY(SilentScheduler)

    bool listening() const { return m_fd >= 0; }

private:
    QByteArray m_path;
    int m_fd = -1;
};
