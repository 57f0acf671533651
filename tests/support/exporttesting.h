#pragma once

// What the export tests share: filling a list and making a file or a folder that cannot be written
// although the tests run as root.

#include "listingcolumns.h"
#include "listtesting.h"
#include "modalanswers.h"
#include "tlistviewmodel.h"
#include "tmxlistviewexport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <unistd.h>

using Rows = QList<QStringList>;

// The name the window gives its list, which the HTML page's title names.
const QString ListName = QStringLiteral("ListView1");

// A file list with the main window's columns and no window, and the text engine over it with
// the options the window gives it.
struct FileList
{
    FileList()
    {
        for (const TListColumn &column : FileListColumns)
            list.addColumn(column);
        engine.ListView = &list;
        engine.Options = xoFooterLine | xoHeaderLine | xoShowHeader | xoUseAlignments;
    }

    TListViewModel list;
    TmxListViewExport engine;
};

// Adds rows made of a caption and its sub-items, as the scan makes them.
inline void AddRows(TListViewModel &list, const Rows &rows)
{
    for (const QStringList &row : rows)
        list.addItem(TListItem {row.first(), row.mid(1)});
}

// Files enough for a scan to let waiting events run many times before its end.
constexpr int ScanFiles = 20000;

inline bool InCollationOrder(const QStringList &names)
{
    const QCollator collator {QLocale()};
    for (qsizetype i = 1; i < names.size(); ++i) {
        if (collator.compare(names.at(i - 1), names.at(i)) > 0)
            return false;
    }
    return true;
}

inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

inline bool WriteAll(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

inline QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

inline bool Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Root ignores permission bits: the failures that root meets too are made by mounting a small
// file system or marking a file immutable. Each undoes itself when it goes.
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

class Immutable
{
public:
    explicit Immutable(const QString &path)
        : m_path(path)
        , m_set(Run(QStringLiteral("chattr"), {QStringLiteral("+i"), path}))
    {
    }
    ~Immutable()
    {
        if (m_set)
            Run(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
    Q_DISABLE_COPY(Immutable)

    bool set() const { return m_set; }

private:
    QString m_path;
    bool m_set;
};
