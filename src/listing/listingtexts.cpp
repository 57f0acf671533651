#include "listingtexts.h"

#include "tlocaleforms.h"

QString SizeText(quint64 bytes)
{
    quint64 kilobytes = bytes / 1024;
    const quint64 rest = bytes % 1024;
    if (rest > 512 || (rest == 512 && kilobytes % 2 == 1))
        ++kilobytes;
    if (kilobytes == 0)
        kilobytes = 1;
    return QString::number(kilobytes) + QStringLiteral(" Ko");
}

QString DateText(const QDateTime &lastWrite)
{
    const QDateTime local = lastWrite.toLocalTime();
    const QTime time = local.time();
    const QTime stepped(time.hour(), time.minute(), time.second() - time.second() % 2);
    const QString date = ShortDateText(local.date());
    if (stepped == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + LongTimeText(stepped);
}
