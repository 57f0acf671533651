#include "savewholefile.h"

#include <QSaveFile>

#include <cerrno>
#include <stdexcept>

namespace {

QString Cause(int errorNumber, const QString &systemText)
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
    case ENAMETOOLONG:
    case EINVAL:
        return QStringLiteral("nom de fichier invalide");
    default:
        return systemText;
    }
}

[[noreturn]] void Fail(const QSaveFile &file, int errorNumber)
{
    throw std::runtime_error(
        SaveFailureText(file.fileName(), errorNumber, file.errorString()).toStdString());
}

} // namespace

QString SaveFailureText(const QString &path, int errorNumber, const QString &systemText)
{
    return QStringLiteral("Le fichier « %1 » n'a pas pu être enregistré : %2")
        .arg(path, Cause(errorNumber, systemText));
}

void SaveWholeFile(const QString &path, const QByteArrayList &content)
{
    QSaveFile file(path);
    // A writable file in a folder that takes no new file is written in place.
    file.setDirectWriteFallback(true);
    // Qt keeps no error number, only its text: errno is read right after the call that
    // failed. Unbuffered, a failing write fails in write() itself, not later in commit().
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        Fail(file, errno);
    for (const QByteArray &block : content) {
        errno = 0;
        if (file.write(block) != block.size())
            Fail(file, errno);
    }
    errno = 0;
    if (!file.commit())
        Fail(file, errno);
}
