#pragma once

#include "tlistrow.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
#include <vector>

class TListRows;

// Rows made together, on any thread, for a list to take whole: their own texts end to end in
// one block, which the list then keeps as it is. A row's texts are written in UTF-16 and kept
// in Latin-1 where they can be.
class TListRowBlock
{
public:
    // Starts a row and answers its record, for what it holds beside its texts (size, time,
    // folder, image); good until the next row is started.
    TListRow &addRow();
    // The next text of the last row.
    void addText(QStringView text)
    {
        writeText([text](QString &out) { out.append(text); });
    }
    // The next text of the last row, as write appends it to the block's texts.
    template<typename Write> void writeText(Write write)
    {
        const qsizetype start = m_row.size();
        write(m_row);
        endText(start);
    }
    // The next text of the last row, one that many rows show (a type name): kept once by the
    // block, then by the list that takes it. A text is known by its data, so the same string
    // is given for the same text.
    void addSharedText(const QString &text);

    // Makes room for that many rows at once, and for their texts as most rows' take (the
    // texts get their exact room at the end): grown row by row, a worker's blocks left their
    // smaller rooms behind in its allocator at every batch (bench_scan's bytes a row).
    void reserve(int rows);
    // Places the last row's texts and gives the texts their exact room, on the thread that made
    // them, which is the one whose allocator they come from.
    void finish();

    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    TListRow &row(int index) { return m_rows[std::size_t(index)]; }

private:
    friend class TListRows;

    quint16 &nextCell();
    void endText(qsizetype start);
    void endRow();
    static quint32 SpillKey(int row, int cell) { return quint32(row) << 2 | quint32(cell); }

    QByteArray m_texts; // the rows' own texts, the last row's aside
    QString m_row; // the last row's own texts
    std::vector<TListRow> m_rows; // their texts not yet placed
    std::vector<quint32> m_starts; // where each row's own texts begin in m_texts
    QHash<quint32, QString> m_spilled; // by SpillKey
    std::vector<QString> m_shared; // by number
    QHash<const void *, quint16> m_sharedAt; // by the shared text's data
    std::array<int, TListRow::Cells> m_widest {}; // each cell's widest text, by TextWidth
    int m_cellsUsed = 0; // the last row's texts so far
};
