#pragma once

// What the tests of lists share: folders of many files, and the captions a list's rows give
// in its order.

#include "tlistview.h"
#include "tlistviewmodel.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// Empty files "f000000.txt" ... (another stem in place of "f" where given) in the folder, made
// with the folders it lacks.
inline void MakeFiles(const QString &folder, int count, const QString &stem = QStringLiteral("f"))
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + stem
            + QString::number(i).rightJustified(6, QLatin1Char('0')) + QStringLiteral(".txt"));
        const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY2(fd >= 0, path.constData());
        close(fd);
    }
}

inline QStringList Captions(TListViewModel &rows)
{
    QStringList captions;
    for (int row = 0; row < rows.count(); ++row)
        captions << rows.item(row).Caption;
    return captions;
}

inline QStringList Captions(const TListView *list)
{
    return Captions(*list->Items());
}
