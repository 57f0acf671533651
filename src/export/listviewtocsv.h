#pragma once

#include "savewholefile.h"

#include <QByteArray>

class TListViewModel;

// A file list's rows as a spreadsheet's CSV file, as French spreadsheets read it (RFC 4180 with
// ";" between the fields): UTF-8 with a byte-order mark, CR LF line ends, a caption row, then per
// row the name, the size in bytes, the type and the date as the list shows them. The content is
// handed to the sink in blocks as it is made, with the rows written so far; false when the sink
// refused a block.
bool WriteCSV(TListViewModel &list, const TContentSink &sink);
// The same content made for a sink when the producer is run; the list must outlive it.
TContentProducer CSVProducer(TListViewModel &list);
