/*
 * Keeps a list's rows in fixed-size chunks and their texts in the byte blocks they arrived in. A
 * filled block may first get shared texts through setShared; adopt then takes it over, moving its
 * bytes and copying its row records, and append does the same for a single row. A cell's code
 * tells text() where to look. The views it returns point into this storage, so they end with clear
 * or releaseInto.
 */
#include "tlistrows.h"

#include "textwidth.h"

#include <algorithm>

#include <stdexcept>

static_assert(sizeof(TListRow) == 24, "a row's record stays small: a million of them are kept");
static_assert(alignof(TListRow) >= TListRow::Cells, "a spilled text's key holds its cell");

// A record stays where it was made: growth adds a chunk and moves only the pointers to chunks.
// Spilled texts are keyed by the record itself and rely on that.
TListRow &TListRows::newRow()
{
    const std::size_t index = std::size_t(m_count);
    if ((index >> ChunkShift) == m_chunks.size())
        m_chunks.emplace_back(new TListRow[ChunkRows]);
    ++m_count;
    return m_chunks[index >> ChunkShift][index & ChunkMask];
}

void TListRows::append(const TListItem &item)
{
    TListRowBlock block;
    block.addRow(item.ImageIndex);
    block.addText(item.Caption);
    for (const QString &text : item.SubItems)
        block.addText(text);
    block.finish();
    adopt(block);
}

void TListRows::adopt(TListRowBlock &block)
{
    // The last row may still be open; after finish() this does nothing.
    block.endRow();
    m_texts.push_back(std::move(block.m_texts));
    // Taken after the move, from the bytes' new owner. When m_texts grows, its byte arrays move
    // but their heap data does not, so the rows' pointers hold.
    const char *base = m_texts.back().constData();
    for (std::size_t i = 0; i < block.m_rows.size(); ++i) {
        TListRow &row = newRow();
        row = block.m_rows[i];
        row.texts = base + block.m_starts[i];
        if (block.m_spilled.isEmpty())
            continue;
        // The block keys spilled texts by row number, which means nothing here, so they are filed
        // again under the new record.
        for (int cell = 0; cell < TListRow::Cells; ++cell) {
            if (row.cells[std::size_t(cell)] == TListRow::Spilled)
                m_spilled.insert(SpillKey(row, cell),
                    block.m_spilled.take(TListRowBlock::SpillKey(int(i), cell)));
        }
    }
    for (std::size_t cell = 0; cell < m_widest.size(); ++cell)
        m_widest[cell] = std::max(m_widest[cell], block.m_widest[cell]);
    block.m_rows.clear();
    block.m_starts.clear();
    block.m_widest = {};
}

void TListRows::setShared(TListRowBlock &block, int row, int column, const QString &text)
{
    // An absent cell is refused too, so the row must first be given an empty text in this column.
    // The number stored belongs to this list: the same list must adopt the block, with no clear in
    // between.
    quint16 &cell = block.row(row).cells[std::size_t(column)];
    // Only a cell without text of its own: the row's own texts stay end to end.
    if (cell != 0)
        throw std::logic_error("a shared text goes only where the row keeps an empty text");
    cell = shared(text);
    int &widest = block.m_widest[std::size_t(column)];
    if (cell == TListRow::Spilled) {
        block.m_spilled.insert(TListRowBlock::SpillKey(row, column), text);
        widest = std::max(widest, TextWidth(text));
    } else {
        widest = std::max(widest, m_sharedWidths[cell & ~TListRow::Shared]);
    }
}

// The number of a text many rows show; Spilled when no more can be numbered. A text is known
// by its data, which the list then holds: no other text can come at that address meanwhile.
quint16 TListRows::shared(const QString &text)
{
    const auto known = m_sharedAt.constFind(text.constData());
    if (known != m_sharedAt.cend())
        return TListRow::Shared | *known;
    // The last number is 0x7ffe, whose code 0xfffe stays just below Absent.
    if (m_shared.size() >= std::size_t(TListRow::MostSharedTexts))
        return TListRow::Spilled;
    const quint16 number = quint16(m_shared.size());
    m_shared.push_back(text);
    m_sharedWidths.push_back(TextWidth(text));
    m_sharedAt.insert(text.constData(), number);
    return TListRow::Shared | number;
}

QAnyStringView TListRows::text(const TListRow &row, int column) const
{
    const quint16 cell = row.cells[std::size_t(column)];
    if (TListRow::IsOwn(cell)) {
        // Counted in characters, over own texts only: with cells 8, 0x8005 and 4, column 2 starts
        // at 8, as the shared text takes no room in the run.
        qsizetype start = 0;
        for (int before = 0; before < column; ++before) {
            if (TListRow::IsOwn(row.cells[std::size_t(before)]))
                start += row.cells[std::size_t(before)];
        }
        if (row.latin1)
            return QLatin1StringView(row.texts + start, cell);
        // endRow starts UTF-16 texts at an even offset, which this cast needs.
        return QStringView(reinterpret_cast<const char16_t *>(row.texts) + start, cell);
    }
    if (cell == TListRow::Absent)
        return QStringView();
    if (cell == TListRow::Spilled) {
        const auto spilled = m_spilled.constFind(SpillKey(row, column));
        return spilled == m_spilled.cend() ? QStringView() : QStringView(*spilled);
    }
    return m_shared[cell & ~TListRow::Shared];
}

int TListRows::widestText(int cell) const
{
    return cell >= 0 && cell < TListRow::Cells ? m_widest[std::size_t(cell)] : 0;
}

int TListRows::textCount(const TListRow &row)
{
    int count = 0;
    // Cells fill from the left, so the first absent one ends the row.
    while (count < TListRow::Cells && row.cells[std::size_t(count)] != TListRow::Absent)
        ++count;
    return count;
}

TListItem TListRows::item(int index) const
{
    const TListRow &row = at(index);
    TListItem item;
    item.Caption = text(row, 0).toString();
    QStringList further;
    for (int column = 1; column < textCount(row); ++column)
        further.append(text(row, column).toString());
    item.SubItems = further;
    item.ImageIndex = row.image;
    return item;
}

void TListRows::clear()
{
    // Swapped with empty vectors because clear() on a vector would keep its capacity.
    std::vector<std::unique_ptr<TListRow[]>>().swap(m_chunks);
    m_count = 0;
    std::vector<QByteArray>().swap(m_texts);
    std::vector<QString>().swap(m_shared);
    std::vector<int>().swap(m_sharedWidths);
    m_sharedAt = {};
    m_spilled = {};
    m_widest = {};
}

void TListRows::releaseInto(std::vector<std::shared_ptr<void>> &parts)
{
    // The chunks and byte blocks change owner without being copied, and are freed when the caller
    // drops parts. Their order does not matter, since destroying a record never touches its texts.
    for (std::unique_ptr<TListRow[]> &chunk : m_chunks)
        parts.push_back(std::shared_ptr<TListRow[]>(std::move(chunk)));
    for (QByteArray &texts : m_texts)
        parts.push_back(std::make_shared<QByteArray>(std::move(texts)));
    // Drops the emptied holders and resets the count; shared and spilled texts are released here,
    // not handed over.
    clear();
}
