#pragma once

#include "savewholefile.h"

#include <QString>

class TListViewModel;

// What Exporter writes: the HTML page, or the list for a spreadsheet (CSV) or another program
// (JSON, Markdown).
enum class TExportFormat { Html, Csv, Json, Markdown };

// The format's content of the list, made for a sink when the producer is run: the page titled
// after the list's name, the data naming the folder listed. The list must outlive it.
TContentProducer ExportProducer(
    TExportFormat format, TListViewModel &list, const QString &listName, const QString &folder);

// The file an export in the format writes for the path chosen: the page's keeps its name as
// chosen; the others' get the format's extension as TypedPath gives it.
QString ExportPath(TExportFormat format, const QString &chosen);
