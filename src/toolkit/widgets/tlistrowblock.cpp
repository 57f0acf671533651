#include "tlistrowblock.h"

#include <algorithm>
#include <stdexcept>

void TListRowBlock::addRow(int image)
{
    TListRow row;
    row.image = image;
    m_rows.push_back(row);
    m_starts.push_back(quint32(m_texts.size()));
}

void TListRowBlock::endText(qsizetype start)
{
    TListRow &row = m_rows.back();
    const auto next = std::find(row.cells.begin(), row.cells.end(), TListRow::Absent);
    // A row of more columns than the list's four would lose texts: refused, never cut short.
    if (next == row.cells.end()) {
        m_texts.truncate(start);
        throw std::length_error("a row holds at most three texts beside its caption");
    }
    const qsizetype length = m_texts.size() - start;
    if (length <= TListRow::LongestOwnText) {
        *next = quint16(length);
        return;
    }
    m_spilled.insert(SpillKey(size() - 1, int(next - row.cells.begin())), m_texts.mid(start));
    m_texts.truncate(start);
    *next = TListRow::Spilled;
}
