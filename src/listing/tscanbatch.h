#pragma once

#include "tlistrowblock.h"
#include "tsortkeys.h"

#include <QString>

#include <vector>

// Rows of a part of one folder, made off the interface thread and sorted. Once handed over, the
// interface thread owns them and nothing else touches them.
struct TScanBatch
{
    TListRowBlock rows; // every text made; the icons are the interface's
    TSortKeys::Taken keys; // one per row, in the same order
    std::vector<int> order; // the rows' indices in sorted order
    std::vector<int> types; // per row, TFileTypes::matchingType, for its icon
    quint32 folder = 0; // the number of the folder the rows are all of (TWalkFolder)
    QString folderShown; // its path from the listed folder as shown, "/" after it
};
