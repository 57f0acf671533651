/*
 * Stores icons by index, one for each cache key.
 */
#include "timagelist.h"

int TImageList::add(const QIcon &icon)
{
    const auto known = m_indexOfPicture.constFind(icon.cacheKey());
    if (known != m_indexOfPicture.constEnd())
        return *known;
    m_icons.append(icon);
    const int index = int(m_icons.size()) - 1;
    m_indexOfPicture.insert(icon.cacheKey(), index);
    return index;
}

QIcon TImageList::icon(int index) const
{
    // An index of -1, a row's default, gives a null icon.
    return index >= 0 && index < m_icons.size() ? m_icons.at(index) : QIcon();
}

void TImageList::clear()
{
    // Both are emptied together: a key left behind would answer an index no longer held.
    m_icons.clear();
    m_indexOfPicture.clear();
}
