#pragma once

#include "tlistrow.h"

#include <QHash>
#include <QString>

#include <vector>

class TListRows;

// Rows made together, on any thread, for a list to take whole: their own texts end to end in
// one block, which the list then keeps as it is.
class TListRowBlock
{
public:
    // Starts a row.
    void addRow(int image = -1);
    // The next text of the last row.
    void addText(QStringView text)
    {
        writeText([text](QString &out) { out.append(text); });
    }
    // The next text of the last row, as write appends it to the block's texts.
    template<typename Write> void writeText(Write write)
    {
        const qsizetype start = m_texts.size();
        write(m_texts);
        endText(start);
    }

    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    TListRow &row(int index) { return m_rows[std::size_t(index)]; }

private:
    friend class TListRows;

    void endText(qsizetype start);
    static quint32 SpillKey(int row, int cell) { return quint32(row) << 2 | quint32(cell); }

    QString m_texts;
    std::vector<TListRow> m_rows; // their texts not yet placed
    std::vector<quint32> m_starts; // where each row's own texts begin in m_texts
    QHash<quint32, QString> m_spilled; // by SpillKey
};
