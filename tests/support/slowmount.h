#pragma once

#include <QProcess>
#include <QString>

// A folder served through slowfs, the tests' FUSE file system, as a share over a network: each
// lookup and status request waits 200 µs and the kernel caches nothing. Unmounted, and its
// server ended, when destroyed.
class SlowMount
{
public:
    // Serves source at mountPoint, an empty folder, with the server program (empty where it
    // was not built); options go to the server after them (--block NAME CONTROL: see slowfs.c).
    SlowMount(const QString &program, const QString &source, const QString &mountPoint,
        const QStringList &options = {});
    ~SlowMount();
    Q_DISABLE_COPY(SlowMount)

    // Why the folder could not be served (no server built, no FUSE here); empty once mounted.
    const QString &failure() const { return m_failure; }
    qint64 serverProcessId() const { return m_server.processId(); }

private:
    QString m_mountPoint;
    QProcess m_server;
    QString m_failure;
};

// A folder on another file system than the one above it.
bool IsMountPoint(const QString &path);
