#pragma once

#include "tfiletypes.h"

#include <QFileIconProvider>

// The type column of the save dialogs, in the program's language and by the file list's own
// rule: Qt's French texts lack these words, so its dialog would read "Folder" to a French user.
class TFileTypeProvider : public QFileIconProvider
{
public:
    // "Dossier" for a folder, else the type name the file list gives that name (its content is
    // never read). Qt asks from its file information thread: the name is made without icons.
    QString type(const QFileInfo &info) const override;

private:
    TFileTypes m_types;
};
