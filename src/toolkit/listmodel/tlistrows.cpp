/*
 * Turns blocks of freshly made rows into a list's lasting store and reads their texts back out of
 * it. Both ways of adding rows end in adopt, which copies each record into a slab, points it at
 * the block's texts and turns the block's numbers for shared and spilled texts into the list's
 * own. Reading goes the other way: a cell's number tells whether its text is the row's own,
 * shared, spilled or absent. A folder's path has to be set before its rows are adopted for the
 * widest caption to count it.
 */
#include "tlistrows.h"

#include "textwidth.h"

#include <algorithm>
#include <limits>
#include <type_traits>

static_assert(sizeof(TListRow) == 40, "a row's record stays small: a million of them are kept");
static_assert(alignof(TListRow) >= TListRow::Cells, "a spilled text's key holds its cell");

// A slab is added when the index passes the end of the last one: row 2048 goes to slab 1, place 0.
// Growing m_slabs moves only the pointers to the slabs, so a record's address, which SpillKey uses
// as its key, holds until the rows are cleared.
TListRow &TListRows::newRow()
{
    const std::size_t index = std::size_t(m_count);
    if ((index >> SlabShift) == m_slabs.size())
        m_slabs.emplace_back(new TListRow[SlabRows]);
    ++m_count;
    return m_slabs[index >> SlabShift][index & SlabMask];
}

void TListRows::append(const TListItem &item)
{
    TListRowBlock block;
    TListRow &row = block.addRow();
    // An index beyond a record's reach names no icon: an image list holds one per picture.
    row.image
        = item.ImageIndex <= std::numeric_limits<qint16>::max() ? qint16(item.ImageIndex) : -1;
    row.size = item.Size;
    row.modified = item.Modified;
    row.folder = item.Folder;
    block.addText(item.Caption);
    for (const QString &text : item.SubItems)
        block.addText(text);
    block.finish();
    adopt(block);
}

// The list's number for each of the block's shared texts.
std::vector<quint16> TListRows::sharedOf(const TListRowBlock &block)
{
    std::vector<quint16> numbers;
    numbers.reserve(block.m_shared.size());
    for (const QString &text : block.m_shared)
        numbers.push_back(shared(text));
    return numbers;
}

void TListRows::adopt(TListRowBlock &block)
{
    block.endRow();
    // Looked up once a block, so that a shared cell costs each row an index and not a hash of its
    // text.
    const std::vector<quint16> sharedNumbers = sharedOf(block);
    m_texts.push_back(std::move(block.m_texts));
    // When m_texts grows later, the QByteArray objects move but their heap buffers do not, so the
    // pointers made from base stay good.
    const char *base = m_texts.back().constData();
    for (std::size_t i = 0; i < block.m_rows.size(); ++i) {
        TListRow &row = newRow();
        row = block.m_rows[i];
        row.texts = base + block.m_starts[i];
        for (int cell = 0; cell < TListRow::Cells; ++cell) {
            quint16 &number = row.cells[std::size_t(cell)];
            // The number is a reference, rewritten in the record: the block's shared text 2 may
            // become the list's 7, or Spilled once the list can number no more, and then the text
            // itself goes into m_spilled.
            if (TListRow::IsShared(number)) {
                const quint16 local = number & ~TListRow::Shared;
                number = sharedNumbers[local];
                if (number == TListRow::Spilled)
                    m_spilled.insert(SpillKey(row, cell), block.m_shared[local]);
            } else if (number == TListRow::Spilled) {
                // The block knows a spilled text by row index and cell, the list by the record's
                // address and cell, so the text changes its key on the way.
                m_spilled.insert(SpillKey(row, cell),
                    block.m_spilled.take(TListRowBlock::SpillKey(int(i), cell)));
            }
        }
    }
    // The path's width is added once for the whole block, as its rows are all of one folder: a
    // widest caption of 20 columns after a path of 12 counts as 32.
    if (!block.m_rows.empty() && block.m_rows.front().folder < m_folderWidths.size())
        block.m_widest[0] += m_folderWidths[block.m_rows.front().folder];
    for (std::size_t cell = 0; cell < m_widest.size(); ++cell)
        m_widest[cell] = std::max(m_widest[cell], block.m_widest[cell]);
    block.m_rows.clear();
    block.m_starts.clear();
    block.m_widest = {};
}

// The number of a text many rows show; Spilled when no more can be numbered.
quint16 TListRows::shared(const QString &text)
{
    const auto known = m_sharedNumbers.constFind(text);
    if (known != m_sharedNumbers.cend())
        return TListRow::Shared | *known;
    // The limit stops new texts only; one numbered earlier has been found above.
    if (m_shared.size() >= std::size_t(TListRow::MostSharedTexts))
        return TListRow::Spilled;
    const quint16 number = quint16(m_shared.size());
    m_shared.push_back(text);
    m_sharedNumbers.insert(text, number);
    return TListRow::Shared | number;
}

void TListRows::setFolderPath(quint32 folder, const QString &path)
{
    // Folder numbers skipped on the way get an empty path and a width of 0, which text() takes as
    // no path to show.
    if (folder >= m_folderPaths.size()) {
        m_folderPaths.resize(std::size_t(folder) + 1);
        m_folderWidths.resize(std::size_t(folder) + 1);
    }
    m_folderPaths[folder] = path;
    m_folderWidths[folder] = TextWidth(path);
}

QAnyStringView TListRows::text(const TListRow &row, int column, QString &joined) const
{
    const QAnyStringView own = cell(row, column);
    if (column != 0 || row.folder >= m_folderPaths.size() || m_folderPaths[row.folder].isEmpty())
        return own;
    // Only a caption with a path is built in joined; other texts are views into the list's own
    // storage, and joined is left alone.
    joined = m_folderPaths[row.folder];
    own.visit([&joined](auto view) {
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>)
            joined += QString::fromUtf8(view.data(), view.size());
        else
            joined.append(view);
    });
    return joined;
}

QAnyStringView TListRows::cell(const TListRow &row, int column) const
{
    const quint16 cell = row.cells[std::size_t(column)];
    if (TListRow::IsOwn(cell)) {
        // No offsets are stored: a row's own texts lie end to end, so the lengths of the own cells
        // before this one add up to its start. With cells of 5 own, shared, and 3 own, the third
        // text starts at 5, counted in bytes for Latin-1 and in UTF-16 units otherwise.
        qsizetype start = 0;
        for (int before = 0; before < column; ++before) {
            if (TListRow::IsOwn(row.cells[std::size_t(before)]))
                start += row.cells[std::size_t(before)];
        }
        if (row.latin1)
            return QLatin1StringView(row.texts + start, cell);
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
    while (count < TListRow::Cells && row.cells[std::size_t(count)] != TListRow::Absent)
        ++count;
    return count;
}

TListItem TListRows::item(int index) const
{
    const TListRow &row = at(index);
    TListItem item;
    QString joined;
    item.Caption = text(row, 0, joined).toString();
    QStringList further;
    for (int column = 1; column < textCount(row); ++column)
        further.append(cell(row, column).toString());
    item.SubItems = further;
    item.ImageIndex = row.image;
    item.Size = row.size;
    item.Modified = row.modified;
    item.Folder = row.folder;
    return item;
}

void TListRows::clear()
{
    // Swapping with a temporary gives back the capacity as well, which a vector's clear() would
    // keep.
    std::vector<std::unique_ptr<TListRow[]>>().swap(m_slabs);
    m_count = 0;
    std::vector<QByteArray>().swap(m_texts);
    std::vector<QString>().swap(m_shared);
    m_sharedNumbers = {};
    m_spilled = {};
    m_widest = {};
    std::vector<QString>().swap(m_folderPaths);
    std::vector<int>().swap(m_folderWidths);
}

void TListRows::releaseInto(std::vector<std::shared_ptr<void>> &parts)
{
    // A shared_ptr<void> keeps the deleter of the type it was made from, so whoever drops the
    // parts need not know what they are. The shared and spilled texts are not among them: clear()
    // below lets go of those on this thread.
    for (std::unique_ptr<TListRow[]> &slab : m_slabs)
        parts.push_back(std::shared_ptr<TListRow[]>(std::move(slab)));
    for (QByteArray &texts : m_texts)
        parts.push_back(std::make_shared<QByteArray>(std::move(texts)));
    clear();
}
