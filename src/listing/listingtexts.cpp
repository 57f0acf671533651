#include "listingtexts.h"

#include "tdisplayname.h"

quint64 SizeKilobytes(quint64 bytes)
{
    quint64 kilobytes = bytes / 1024;
    const quint64 rest = bytes % 1024;
    if (rest > 512 || (rest == 512 && kilobytes % 2 == 1))
        ++kilobytes;
    return kilobytes == 0 ? 1 : kilobytes;
}

QString SizeText(quint64 bytes)
{
    return QString::number(SizeKilobytes(bytes)) + QStringLiteral(" Ko");
}

QString StatusText(const QString &folder, int count)
{
    // A folder's name is shown as file names are: a control or reordering character in it
    // would break the status bar and the printed title, or turn them around.
    return DisplayName(folder.toUtf8()) + QLatin1Char(' ') + QString::number(count)
        + QStringLiteral(" fichier(s)");
}
