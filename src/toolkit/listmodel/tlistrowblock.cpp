#include "tlistrowblock.h"

#include "textwidth.h"

#include <algorithm>

TListRow &TListRowBlock::addRow()
{
    endRow();
    m_rows.emplace_back();
    m_starts.push_back(0);
    m_cellsUsed = 0;
    return m_rows.back();
}

// Places the last row's texts after the others: a byte a character where they are all Latin-1,
// else in UTF-16, at an even offset.
void TListRowBlock::endRow()
{
    if (m_rows.empty() || m_row.isEmpty())
        return;
    TListRow &row = m_rows.back();
    // Narrowed as it is looked at, in one pass, most rows being Latin-1: a pass to look, then
    // one to narrow, took 0.8 % of a listing's processor time, this one 0.6 % (perf over
    // bench_scan --list).
    const qsizetype start = m_texts.size();
    m_texts.resize(start + m_row.size());
    char *out = m_texts.data() + start;
    const auto *in = reinterpret_cast<const char16_t *>(m_row.constData());
    char16_t wide = 0;
    for (qsizetype i = 0; i < m_row.size(); ++i) {
        wide |= in[i];
        out[i] = char(in[i]);
    }
    row.latin1 = wide <= 0xff;
    if (row.latin1) {
        m_starts.back() = quint32(start);
    } else {
        m_texts.truncate(start);
        if (m_texts.size() % 2 != 0)
            m_texts.append('\0');
        m_starts.back() = quint32(m_texts.size());
        m_texts.append(reinterpret_cast<const char *>(m_row.constData()), m_row.size() * 2);
    }
    m_row.resize(0); // keeps its room for the next row
}

void TListRowBlock::reserve(int rows)
{
    m_rows.reserve(std::size_t(rows));
    m_starts.reserve(std::size_t(rows));
    m_texts.reserve(qsizetype(rows) * 64);
}

void TListRowBlock::finish()
{
    endRow();
    m_texts.squeeze();
}

// The last row's first cell without a text. Rows are made by the program's own code, which
// gives no row more texts than the list has columns.
quint16 &TListRowBlock::nextCell()
{
    Q_ASSERT_X(m_cellsUsed < TListRow::Cells, "TListRowBlock", "a row holds at most four texts");
    return m_rows.back().cells[std::size_t(m_cellsUsed++)];
}

void TListRowBlock::endText(qsizetype start)
{
    quint16 &cell = nextCell();
    const int column = int(&cell - m_rows.back().cells.data());
    const qsizetype length = m_row.size() - start;
    // Measured here, on the thread that made the row: a pass over every row for the widest
    // text took a fifth of the text's build on the interface thread (bench_export).
    int &widest = m_widest[std::size_t(column)];
    widest = std::max(widest, TextWidth(QStringView(m_row).sliced(start)));
    if (length <= TListRow::LongestOwnText) {
        cell = quint16(length);
        return;
    }
    m_spilled.insert(SpillKey(size() - 1, column), m_row.mid(start));
    m_row.truncate(start);
    cell = TListRow::Spilled;
}

void TListRowBlock::addSharedText(const QString &text)
{
    quint16 &cell = nextCell();
    const int column = int(&cell - m_rows.back().cells.data());
    int &widest = m_widest[std::size_t(column)];
    const auto known = m_sharedAt.constFind(text.constData());
    if (known != m_sharedAt.cend()) {
        cell = TListRow::Shared | *known;
        return;
    }
    widest = std::max(widest, TextWidth(text));
    // More distinct texts than a cell can number: the others are kept aside, not lost.
    if (m_shared.size() >= std::size_t(TListRow::MostSharedTexts)) {
        m_spilled.insert(SpillKey(size() - 1, column), text);
        cell = TListRow::Spilled;
        return;
    }
    const quint16 number = quint16(m_shared.size());
    m_shared.push_back(text);
    m_sharedAt.insert(text.constData(), number);
    cell = TListRow::Shared | number;
}
