#pragma once

#include <QString>

// The cause of a failed file-system call in French, for the error box: the usual ones from a
// table, the system's own text for any other.
QString ErrorCause(int errorNumber);
