#include "listingtexts.h"

#include "displayname.h"

#include <QStringList>

#include <charconv>
#include <iterator>
#include <limits>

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
    QString text;
    AppendSizeText(bytes, text);
    return text;
}

void AppendSizeText(quint64 bytes, QString &out)
{
    // Written in place: a listing writes one for every file, and QString::number makes a text
    // of its own each time.
    char digits[std::numeric_limits<quint64>::digits10 + 1];
    const char *end = std::to_chars(std::begin(digits), std::end(digits), SizeKilobytes(bytes)).ptr;
    out.append(QLatin1StringView(digits, end - digits));
    out.append(QLatin1StringView(" Ko"));
}

QString StatusText(const QString &folder, int count, const TListingChoice &choice)
{
    QStringList taken;
    if (choice.subfolders)
        taken.append(QStringLiteral("avec les sous-dossiers"));
    if (!choice.patterns.isEmpty())
        taken.append(choice.patterns);
    // A folder's name is shown as file names are: a control or reordering character in it
    // would break the status bar and the printed title, or turn them around. Typed patterns
    // are shown by the same rule.
    QString text = DisplayName(folder.toUtf8());
    if (!taken.isEmpty())
        text += QStringLiteral(" (") + DisplayName(taken.join(QStringLiteral(" ; ")))
            + QLatin1Char(')');
    return text + QLatin1Char(' ') + QString::number(count) + QStringLiteral(" fichier(s)");
}

QString ListingProgressText(int files)
{
    return QStringLiteral("Lecture en cours : %1 fichier(s)…").arg(files);
}
