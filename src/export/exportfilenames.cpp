#include "exportfilenames.h"

QString ReplaceExtension(const QString &path, const QString &extension)
{
    // A dot in a folder name ("photos.2011/liste") is no extension of the file.
    const qsizetype component = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot >= component ? path.left(dot) : path) + extension;
}

QString TypedPath(const QString &path, const QString &extension)
{
    // Where "liste.txt" and "liste.TXT" are two files, the name the user typed is kept when it
    // already has the type's extension.
    if (path.endsWith(extension, Qt::CaseInsensitive))
        return path;
    return ReplaceExtension(path, extension);
}

QString ProposedFileName(const QString &folder, const QString &extension)
{
    return ReplaceExtension(folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1), extension);
}
