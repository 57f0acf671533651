#pragma once

#include <QString>

class TListView;

// Writes the list as a one-table HTML page.
void ListViewToHTML(const TListView &list, const QString &path);
