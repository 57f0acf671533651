#pragma once

#include "tmxcustomexport.h"

#include <QString>

// The file list's outputs as the window makes them, read here by the window's commands and by
// the command line alike: the text's layout, and the list's name that the HTML page's title
// gives.
inline const TmxExportOptionSet FileListTextOptions
    = xoFooterLine | xoHeaderLine | xoShowHeader | xoUseAlignments;
inline const QString FileListName = QStringLiteral("ListView1");
