#include "slowmount.h"

#include <QFile>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

namespace {

bool Unmount(const QString &mount, QStringList options)
{
    QProcess unmount;
    unmount.setStandardErrorFile(QProcess::nullDevice());
    unmount.start(QStringLiteral("fusermount3"), options << QStringLiteral("-u") << mount);
    return unmount.waitForFinished() && unmount.exitStatus() == QProcess::NormalExit
        && unmount.exitCode() == 0;
}

} // namespace

bool IsMountPoint(const QString &path)
{
    struct stat inside, above;
    return stat(QFile::encodeName(path).constData(), &inside) == 0
        && stat(QFile::encodeName(path + QStringLiteral("/..")).constData(), &above) == 0
        && inside.st_dev != above.st_dev;
}

SlowMount::SlowMount(const QString &program, const QString &source, const QString &mountPoint,
    const QStringList &options)
    : m_mountPoint(mountPoint)
{
    if (program.isEmpty()) {
        m_failure = QStringLiteral("slowfs is not built (no libfuse3)");
        return;
    }
    m_server.setProcessChannelMode(QProcess::ForwardedChannels);
    m_server.start(program, QStringList {source, mountPoint} << options);
    // Without /dev/fuse or the right to mount, the server ends or never mounts.
    const bool settled = QTest::qWaitFor(
        [this] { return IsMountPoint(m_mountPoint) || m_server.state() == QProcess::NotRunning; });
    if (!settled || !IsMountPoint(m_mountPoint))
        m_failure = QStringLiteral("FUSE can't be mounted here");
}

SlowMount::~SlowMount()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    kill(pid_t(m_server.processId()), SIGCONT);
    // The kernel may hold the mount a moment after its last user is gone (seen with a dozen
    // of these tests at once): the unmount is tried again, and at last the mount is detached
    // lazily, so that none is left behind.
    if (!QTest::qWaitFor([this] { return Unmount(m_mountPoint, {}); }, 5000))
        Unmount(m_mountPoint, {QStringLiteral("-z")});
    if (!m_server.waitForFinished(5000))
        m_server.kill();
    m_server.waitForFinished();
}
