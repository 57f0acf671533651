#include "tfiletypeprovider.h"

QString TFileTypeProvider::type(const QFileInfo &info) const
{
    if (info.isDir())
        return QStringLiteral("Dossier");
    const QMimeType type = m_types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    return type.isDefault() ? QStringLiteral("Fichier") : type.comment();
}
