#pragma once

#include "runwrite.h"
#include "savewholefile.h"

#include <QByteArray>
#include <QString>

class TListViewModel;

// A list's rows as a one-table HTML page, in UTF-8 with CR LF line ends, titled after the
// list's name: a header row of the column captions, then one row per list row. The page is
// handed to the sink in blocks as it is made, with the rows written so far; false when the
// sink refused a block.
bool WriteHTMLPage(TListViewModel &list, const QString &listName, const TContentSink &sink);
// The same page whole.
QByteArray ListViewHTMLPage(TListViewModel &list, const QString &listName);
// The same page made for a sink when the producer is run; the list must outlive it.
TContentProducer HTMLPageProducer(TListViewModel &list, const QString &listName);

// Writes the list's page to the path, making the folders it lacks, once the question (if
// any) about what stands under the path was answered yes; an existing file is replaced only
// once the page is complete. The write goes through the runner where one is given (see
// RunWrite). Throws std::runtime_error naming the file and the cause, in French, when the
// page cannot be written or the path is a dangling link.
void ListViewToHTML(TListViewModel &list, const QString &listName, const QString &path,
    const AskToReplace &mayReplace = {}, const TWriteRunner &runner = {});
