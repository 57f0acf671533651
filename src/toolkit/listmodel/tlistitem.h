#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <initializer_list>
#include <iterator>
#include <stdexcept>

// The texts of a row's further columns, held in the row itself: a QStringList is a heap block
// of its own per row (its header and its room, on top of its handle), a third of a
// listed file's memory. The texts themselves stay implicitly shared QStrings.
class TSubItems
{
public:
    static constexpr int Capacity = 3;

    TSubItems() = default;
    TSubItems(std::initializer_list<QString> texts) { assign(texts.begin(), texts.end()); }
    TSubItems(const QStringList &texts) { assign(texts.cbegin(), texts.cend()); }

    int size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    const QString &at(int index) const { return m_texts[std::size_t(index)]; }
    QString &operator[](int index) { return m_texts[std::size_t(index)]; }
    // The text at that place, empty past the last.
    QString value(int index) const { return index >= 0 && index < m_count ? at(index) : QString(); }
    const QString *begin() const { return m_texts.data(); }
    const QString *end() const { return m_texts.data() + m_count; }
    const QString *constData() const { return m_texts.data(); }

    QString join(QChar separator) const { return toList().join(separator); }
    QStringList toList() const { return QStringList(begin(), end()); }
    operator QStringList() const { return toList(); }

private:
    // A row of more columns than the list's four would lose texts: refused, never cut short.
    template<typename Iterator> void assign(Iterator first, Iterator last)
    {
        if (std::distance(first, last) > Capacity)
            throw std::length_error("a row holds at most three texts beside its caption");
        for (; first != last; ++first)
            m_texts[std::size_t(m_count++)] = *first;
    }

    std::array<QString, Capacity> m_texts;
    int m_count = 0;
};

// One row of a report-style list: the caption shown in the first column, one text per
// further column, the index of the row's small icon in the list's image list, and what the
// texts show rounded or in the locale's forms: the file's size in bytes, its modification time
// in seconds since 1970 (UTC), and the number of its folder in a walk of folders (0 for one),
// which orders rows added one by one as a rank and names the path the list shows the caption
// after (TListRows::setFolderPath).
struct TListItem
{
    QString Caption;
    TSubItems SubItems;
    int ImageIndex = -1;
    quint64 Size = 0;
    qint64 Modified = 0;
    quint32 Folder = 0;
};

// One column of a report-style list.
struct TListColumn
{
    QString Caption;
    int Width = 0;
    Qt::Alignment Alignment = Qt::AlignLeft;
};
