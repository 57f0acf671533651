#pragma once

#include "tlistitem.h"
#include "tlistrow.h"
#include "tlistrowblock.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
#include <memory>
#include <vector>

// The rows of a list, in the order they came, kept compact: each a 40-byte record in large
// slabs that never move, their own texts in the blocks they were made in, and the texts many
// rows share kept once. A TListItem of its own QStrings takes several times a row's room (a
// heap block for each text), and reading the rows of a block reads their texts straight
// through (bench_scan's bytes a row, bench_export).
class TListRows
{
public:
    TListRows() = default;
    Q_DISABLE_COPY(TListRows)

    int count() const { return m_count; }
    const TListRow &at(int index) const
    {
        return m_slabs[std::size_t(index) >> SlabShift][std::size_t(index) & SlabMask];
    }

    // Adds a row, its texts copied.
    void append(const TListItem &item);
    // Adds the rows of a block, all of one folder, and takes its texts. The block keeps its other
    // buffers, empty, to be freed on the thread that made them: freeing them here waits for that
    // thread's allocator, and a worker thread at a low priority holds it for milliseconds at a
    // time.
    void adopt(TListRowBlock &block);

    // A row's text in a column, Latin-1 or UTF-16; empty where the row has none. A caption is
    // given after its folder's path, where the row is of a subfolder: joined then holds the
    // whole text, which stays good as long as joined is not changed.
    QAnyStringView text(const TListRow &row, int column, QString &joined) const;
    // The path of a walk's folder from the listed folder, as shown, "/" after it (TListRow's
    // folder): its rows' captions are shown after it. Kept once for all its rows.
    void setFolderPath(quint32 folder, const QString &path);
    // The number of texts a row has, its caption included.
    static int textCount(const TListRow &row);
    // A copy of a row's texts, image and facts.
    TListItem item(int index) const;
    // The widest text in a cell over every row, in the columns of a monospace font
    // (TextWidth), the captions with their folders' paths; 0 beyond the last cell.
    int widestText(int cell) const;

    void clear();
    // Forgets every row, handing what holds them over to parts, to be freed at another time.
    void releaseInto(std::vector<std::shared_ptr<void>> &parts);

private:
    static constexpr std::size_t SlabShift = 11;
    static constexpr std::size_t SlabRows = std::size_t(1) << SlabShift;
    static constexpr std::size_t SlabMask = SlabRows - 1;
    TListRow &newRow();
    quint16 shared(const QString &text);
    QAnyStringView cell(const TListRow &row, int column) const;
    std::vector<quint16> sharedOf(const TListRowBlock &block);
    static quintptr SpillKey(const TListRow &row, int cell)
    {
        return quintptr(&row) | quintptr(cell);
    }

    std::vector<std::unique_ptr<TListRow[]>> m_slabs;
    int m_count = 0;
    std::vector<QByteArray> m_texts; // never changed once a row points into one
    std::vector<QString> m_shared; // by number
    QHash<QString, quint16> m_sharedNumbers;
    QHash<quintptr, QString> m_spilled; // by SpillKey
    std::array<int, TListRow::Cells> m_widest {};
    std::vector<QString> m_folderPaths; // by folder number; empty for the listed folder
    std::vector<int> m_folderWidths; // their TextWidth
};
