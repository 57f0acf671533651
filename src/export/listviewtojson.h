#pragma once

#include "savewholefile.h"

#include <QString>

class TListViewModel;

// A file list's rows as JSON data (RFC 8259, UTF-8, LF line ends): an object of the folder as
// names are shown ("dossier") and its files ("fichiers"), each with its name and type as the list
// shows them, its size in bytes and its modification time in ISO 8601 with the zone's offset
// (null where the list shows no date). The content is handed to the sink in blocks as it is made,
// with the rows written so far; false when the sink refused a block.
bool WriteJSON(TListViewModel &list, const QString &folder, const TContentSink &sink);
// The same content made for a sink when the producer is run; the list must outlive it.
TContentProducer JSONProducer(TListViewModel &list, const QString &folder);
