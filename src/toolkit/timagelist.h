#pragma once

#include <QIcon>
#include <QVector>

// The small icons of a list, 16 x 16; a row refers to its icon by index.
class TImageList
{
public:
    static constexpr int Size = 16;

    // Appends a copy of the icon and answers its index. Copies of one QIcon share their
    // pixmaps, so a folder of files of one type costs one picture.
    int add(const QIcon &icon);
    QIcon icon(int index) const;
    int count() const { return int(m_icons.size()); }
    void clear() { m_icons.clear(); }

private:
    QVector<QIcon> m_icons;
};
