#pragma once

#include "savewholefile.h"
#include "tlistviewmodel.h"

#include <QByteArray>
#include <QByteArrayView>

// A content of rows is handed to its sink in blocks of about this size, each ending with a row:
// never held whole, and its write's progress counted in rows.
inline constexpr qsizetype RowBlockSize = 256 * 1024;

// Writes a list's rows as one content: the head, each row as appendRow(block, index) appends it,
// then the tail, handed to the sink in blocks with the rows written so far; false when the sink
// refused a block.
template<typename AppendRow>
bool WriteRowsInBlocks(TListViewModel &list, QByteArrayView head, AppendRow appendRow,
    QByteArrayView tail, const TContentSink &sink)
{
    QByteArray block;
    block.reserve(RowBlockSize + RowBlockSize / 4);
    block += head;
    const int rows = list.count();
    for (int row = 0; row < rows; ++row) {
        appendRow(block, row);
        if (block.size() >= RowBlockSize) {
            if (!sink(block, row + 1))
                return false;
            block.resize(0); // keeps the room
        }
    }
    block += tail;
    return sink(block, rows);
}
