#pragma once

#include "tlistitem.h"

// The file list's four columns, as the main window shows them and every output reads them:
// caption, width in pixels and alignment.
inline const TListColumn FileListColumns[] = {
    {QStringLiteral("Nom"), 210, Qt::AlignLeft},
    {QStringLiteral("Taille"), 75, Qt::AlignRight},
    {QStringLiteral("Type"), 153, Qt::AlignLeft},
    {QStringLiteral("Date de modification"), 120, Qt::AlignRight},
};
