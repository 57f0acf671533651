#pragma once

#include "savewholefile.h"

class TListViewModel;

// A list's rows as a GitHub Markdown table (UTF-8, LF line ends): a caption row of the list's
// columns, aligned as the list aligns them, then one row per list row, every cell as the list
// shows it and read back as that text alone: each ASCII punctuation character escaped, so that
// no name formats itself. The content is handed to the sink in blocks as it is made, with the
// rows written so far; false when the sink refused a block.
bool WriteMarkdown(TListViewModel &list, const TContentSink &sink);
// The same content made for a sink when the producer is run; the list must outlive it.
TContentProducer MarkdownProducer(TListViewModel &list);
