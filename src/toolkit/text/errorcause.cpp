/*
 * Maps an errno value to a French phrase through one switch; the one-argument overload fetches the
 * system's text first and hands it on as the fallback.
 */
#include "errorcause.h"

#include <cerrno>
#include <cstring>

QString ErrorCause(int errorNumber, const QString &systemText)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return QStringLiteral("permission refusée");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("plus d'espace libre sur le disque");
    case EROFS:
        return QStringLiteral("système de fichiers en lecture seule");
    case ENOENT:
        return QStringLiteral("le dossier n'existe pas");
    case ENOTDIR:
        return QStringLiteral("un élément du chemin n'est pas un dossier");
    case EFBIG:
        return QStringLiteral("le fichier dépasse la taille permise");
    case ENAMETOOLONG:
    case EINVAL:
        return QStringLiteral("nom de fichier invalide");
    default:
        return systemText;
    }
}

QString ErrorCause(int errorNumber)
{
    // strerror gives bytes in the locale's encoding, hence fromLocal8Bit; the text is made even
    // when the table has its own.
    return ErrorCause(errorNumber, QString::fromLocal8Bit(std::strerror(errorNumber)));
}
