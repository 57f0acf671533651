#pragma once

#include <QByteArray>

// Whether each metadata call in a folder (reading its entries, the status of one) may be a
// round trip to a server: a network share or a FUSE file system, where one call can wait for
// milliseconds with nothing to compute. False where the folder's file system can't be asked.
bool HasSlowMetadata(const QByteArray &folder);
