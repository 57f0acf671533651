#pragma once

#include <QString>

// How a folder is listed beyond its own files: with every file of its subfolders too, and only
// the files whose names the filter's patterns match.
struct TListingChoice
{
    bool subfolders = false;
    QString patterns; // shell wildcards between ";"; empty lists every file
};
