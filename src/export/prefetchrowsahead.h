#pragma once

#include "tlistviewmodel.h"

#include <cstddef>

// Asks the memory for the rows a pass over the list reads next, and for their texts. Rows are
// read in the list's order, which is not the order they lie in memory: each row and its texts
// would be a cache miss. Asking for the rows ahead and then for their texts lets those misses
// overlap (bench_export's text, bench_commands' page).
inline void PrefetchRowsAhead(TListViewModel &list, int row)
{
    // Every cache line an object spans: rows and texts seldom start on a line's start.
    const auto prefetchSpan = [](const void *start, std::size_t bytes) {
        const char *first = static_cast<const char *>(start);
        __builtin_prefetch(first);
        __builtin_prefetch(first + bytes - 1);
    };
    const int count = list.count();
    if (row + 16 < count)
        prefetchSpan(&list.row(row + 16), sizeof(TListRow));
    if (row + 8 < count) {
        const TListRow &ahead = list.row(row + 8);
        prefetchSpan(ahead.texts, std::size_t(ahead.ownBytes()) + 1);
    }
}
