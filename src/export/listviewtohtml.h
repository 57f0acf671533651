#pragma once

#include "savewholefile.h"

#include <QByteArray>
#include <QString>

class TListViewModel;

// A list's rows as a one-table HTML page, in UTF-8 with CR LF line ends, titled after the
// list's name: a header row of the column captions, then one row per list row.
QByteArray ListViewHTMLPage(TListViewModel &list, const QString &listName);

// Writes the list's page to the path, making the folders it lacks, once the question (if
// any) about what stands under the path was answered yes; an existing file is replaced only
// once the page is complete. Throws std::runtime_error naming the file and the cause, in
// French, when the page cannot be written or a save refuses to replace what stands under the
// path (see ConfirmSaveTarget).
void ListViewToHTML(TListViewModel &list, const QString &listName, const QString &path,
    const AskToReplace &mayReplace = {});
