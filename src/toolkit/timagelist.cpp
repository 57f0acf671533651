/*
 * Numbers icons from 0 as added; an index out of range gives a null icon.
 */
#include "timagelist.h"

int TImageList::add(const QIcon &icon)
{
    m_icons.append(icon);
    return int(m_icons.size()) - 1;
}

QIcon TImageList::icon(int index) const
{
    return index >= 0 && index < m_icons.size() ? m_icons.at(index) : QIcon();
}
