#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

// The type column of the save dialogs, in the program's language: Qt's French texts lack
// these words, so its dialog would read "Folder" to a French user.
class TFileTypeProvider : public QFileIconProvider
{
public:
    // "Dossier" for a folder, else the type that the name gives (its content is never read),
    // "Fichier" where the name gives none.
    QString type(const QFileInfo &info) const override;

private:
    QMimeDatabase m_types;
};
