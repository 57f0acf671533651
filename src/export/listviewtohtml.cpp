#include "listviewtohtml.h"

#include "tlistview.h"

void ListViewToHTML(const TListView &, const QString &) {}
