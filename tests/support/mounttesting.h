#pragma once

// A small file system mounted by a test, for the failures that root meets too (a full disk).

#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

inline bool Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Root ignores permission bits: the failures that root meets too are made by mounting a small
// file system, which undoes itself when it goes.
inline bool IsRoot()
{
    return geteuid() == 0;
}

class Mount
{
public:
    // A tmpfs of that many kilobytes at the folder, which must exist.
    Mount(const QString &folder, int kilobytes)
        : m_folder(folder)
    {
        m_mounted = Run(QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), folder});
    }
    ~Mount()
    {
        if (m_mounted)
            Run(QStringLiteral("umount"), {m_folder});
    }
    Q_DISABLE_COPY(Mount)

    bool mounted() const { return m_mounted; }
    bool makeReadOnly()
    {
        return Run(QStringLiteral("mount"),
            {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_folder});
    }

private:
    QString m_folder;
    bool m_mounted = false;
};
