#pragma once

#include <QHash>
#include <QIcon>
#include <QVector>

// The small icons of a list, 16 x 16; a row refers to its icon by index.
class TImageList
{
public:
    static constexpr int Size = 16;

    // Appends the icon and answers its index; an icon added before (the same picture) answers
    // the index it has already, so a folder of files of one type costs one image.
    int add(const QIcon &icon);
    QIcon icon(int index) const;
    int count() const { return int(m_icons.size()); }
    void clear();

private:
    QVector<QIcon> m_icons;
    QHash<qint64, int> m_indexOfPicture;
};
