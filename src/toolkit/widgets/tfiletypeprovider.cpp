/*
 * Answers a fixed word for folders and looks other entries up by their encoded name.
 */
#include "tfiletypeprovider.h"

#include <QFile>

QString TFileTypeProvider::type(const QFileInfo &info) const
{
    if (info.isDir())
        return QStringLiteral("Dossier");
    const QByteArray name = QFile::encodeName(info.fileName());
    return m_types.typeName(name.constData(), int(name.size()));
}
