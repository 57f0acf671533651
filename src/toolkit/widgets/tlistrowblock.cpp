#include "tlistrowblock.h"

#include "textwidth.h"

#include <algorithm>
#include <stdexcept>

void TListRowBlock::addRow(int image)
{
    endRow();
    TListRow row;
    row.image = image;
    m_rows.push_back(row);
    m_starts.push_back(0);
}

// Places the last row's texts after the others: a byte a character where they are all Latin-1,
// else in UTF-16, at an even offset.
void TListRowBlock::endRow()
{
    if (m_rows.empty() || m_row.isEmpty())
        return;
    TListRow &row = m_rows.back();
    row.latin1
        = std::all_of(m_row.cbegin(), m_row.cend(), [](QChar c) { return c.unicode() <= 0xff; });
    if (row.latin1) {
        m_starts.back() = quint32(m_texts.size());
        const qsizetype start = m_texts.size();
        m_texts.resize(start + m_row.size());
        std::transform(m_row.cbegin(), m_row.cend(), m_texts.data() + start,
            [](QChar c) { return char(c.unicode()); });
    } else {
        if (m_texts.size() % 2 != 0)
            m_texts.append('\0');
        m_starts.back() = quint32(m_texts.size());
        m_texts.append(reinterpret_cast<const char *>(m_row.constData()), m_row.size() * 2);
    }
    m_row.resize(0); // keeps its room for the next row
}

void TListRowBlock::finish()
{
    endRow();
    m_texts.squeeze();
}

void TListRowBlock::endText(qsizetype start)
{
    TListRow &row = m_rows.back();
    const auto next = std::find(row.cells.begin(), row.cells.end(), TListRow::Absent);
    // A row of more columns than the list's four would lose texts: refused, never cut short.
    if (next == row.cells.end()) {
        m_row.truncate(start);
        throw std::length_error("a row holds at most three texts beside its caption");
    }
    const qsizetype length = m_row.size() - start;
    // Measured here, on the thread that made the row: a pass over every row for the widest
    // text took a fifth of bench_export's text of 100,000 rows on the interface thread.
    int &widest = m_widest[std::size_t(next - row.cells.begin())];
    widest = std::max(widest, TextWidth(QStringView(m_row).sliced(start)));
    if (length <= TListRow::LongestOwnText) {
        *next = quint16(length);
        return;
    }
    m_spilled.insert(SpillKey(size() - 1, int(next - row.cells.begin())), m_row.mid(start));
    m_row.truncate(start);
    *next = TListRow::Spilled;
}
