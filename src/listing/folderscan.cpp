/*
 * Starts and stops folder listings and words their failures for the user. Each call goes to the
 * scanner that TFolderScanner::Of gives for the row model, so a stop has to name the same list as
 * the scan it ends. The failures a scan records are then turned into text by ScanFailureText.
 */
#include "folderscan.h"

#include "displayname.h"
#include "errorcause.h"
#include "tfolderscanner.h"
#include "tlistview.h"
#include "tlistviewmodel.h"

namespace {

QString FailureCause(int error)
{
    // This value is the scanner's own marker, so it is caught before ErrorCause is asked.
    if (error == TScanFailures::NotAnswering)
        return QStringLiteral("le système de fichiers ne répond pas");
    return ErrorCause(error);
}

} // namespace

bool ScanFolder(const QByteArray &folder, TListView *list, TScanFailures *failures,
    const TScanProgress &progress, const TListingChoice &choice)
{
    return TFolderScanner::Of(*list->Items()).scan(folder, list, failures, progress, choice);
}

bool ScanFolder(const QByteArray &folder, TListViewModel *rows, TScanFailures *failures,
    const TScanProgress &progress, const TListingChoice &choice)
{
    return TFolderScanner::Of(*rows).scan(folder, nullptr, failures, progress, choice);
}

void StopListing(TListView *list)
{
    TFolderScanner::Of(*list->Items()).stop();
}

QString ScanFailureText(const QString &path, const TScanFailures &failures)
{
    const QString folder = DisplayName(path);
    QStringList texts;
    // The texts go to one arg call, which fills all places in a single pass: a folder name
    // containing %3 stays as it is.
    if (failures.unreadableFolders > 0)
        texts.append(QStringLiteral("%1 dossier(s) sous « %2 » n'ont pas pu être lus : %3")
                         .arg(QString::number(failures.unreadableFolders), folder,
                             FailureCause(failures.folderError)));
    if (failures.unreadable > 0)
        texts.append(QStringLiteral(
            "%1 fichier(s) du dossier « %2 » n'ont pas pu être lus (le premier : « %3 ») : %4")
                         .arg(QString::number(failures.unreadable), folder,
                             DisplayName(failures.firstName), FailureCause(failures.error)));
    if (!texts.isEmpty())
        return texts.join(QLatin1Char('\n'));
    // With both counts at zero, an error left here concerns the folder itself.
    if (failures.error != 0)
        return QStringLiteral("Le dossier « %1 » n'a pas pu être lu : %2")
            .arg(folder, FailureCause(failures.error));
    return QString();
}
