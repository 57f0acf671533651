#pragma once

#include <QString>

// The cause of a failed file-system call in French, for the error boxes: the usual ones
// (permission refused, no space left, read-only file system, no such folder, not a folder,
// invalid name, a file beyond the size allowed) from a table, the system's own text for any
// other.
QString ErrorCause(int errorNumber, const QString &systemText);
// The same, with the system's text for the error number.
QString ErrorCause(int errorNumber);
