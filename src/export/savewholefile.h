#pragma once

#include <QByteArrayList>
#include <QString>

// Writes the blocks, one after the other, as the file's whole new content; an existing file is
// replaced only once the new content is complete. Throws std::runtime_error naming the file
// and the cause, in French, when it cannot be written.
void SaveWholeFile(const QString &path, const QByteArrayList &content);

// The error box's text for a file that could not be written: its path and the cause, told
// from the system's error number, or the system's own text for a cause that has no French
// wording here.
QString SaveFailureText(const QString &path, int errorNumber, const QString &systemText);
