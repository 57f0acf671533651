#pragma once

// What the export tests share: filling a list and making a file or a folder that cannot be written
// although the tests run as root.

#include "listingcolumns.h"
#include "listtesting.h"
#include "modalanswers.h"
#include "mounttesting.h"
#include "savewholefile.h"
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

// The blocks a writer handed to its sink, with the rows it had come to at each.
struct Blocks
{
    QByteArrayList blocks;
    QList<int> rows;

    TContentSink sink()
    {
        return [this](QByteArrayView block, int row) {
            blocks.append(block.toByteArray());
            rows.append(row);
            return true;
        };
    }
};

// A producer of the content that stops it once it has handed that many blocks.
inline TContentProducer StoppedAfter(const TContentProducer &content, int blocks)
{
    return [content, blocks](const TContentSink &sink) {
        int handed = 0;
        return content(
            [&](QByteArrayView block, int rows) { return handed++ < blocks && sink(block, rows); });
    };
}

// Rows enough for a text or a page of many blocks.
inline void AddManyRows(TListViewModel &list, int count)
{
    for (int row = 0; row < count; ++row)
        list.addItem(TListItem {QStringLiteral("fichier-%1.txt").arg(row, 6, 10, QLatin1Char('0')),
            {QStringLiteral("%1 Ko").arg(row % 997), QStringLiteral("Texte"),
                QStringLiteral("01/01/2011 10:00:00")}});
}

inline QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Or by marking a file immutable, which undoes itself too.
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
