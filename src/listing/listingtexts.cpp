#include "listingtexts.h"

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
    return folder + QLatin1Char(' ') + QString::number(count) + QStringLiteral(" fichier(s)");
}
