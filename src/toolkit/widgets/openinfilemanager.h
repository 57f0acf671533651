#pragma once

#include <QByteArray>

class QObject;

// Shows a folder (an absolute path as the file system spells it) in the desktop's file manager,
// and never in this program, whatever the desktop names as the default application for folders
// (where nothing names one, the first entry registered for folders may well be this program's).
// The file manager is asked over the session bus first (org.freedesktop.FileManager1), without
// the window waiting for its answer; failing that, the default application for folders is
// started unless it is this program, else another application registered for folders; with none,
// the error box says so. What is still awaited is dropped when the context goes.
void OpenInFileManager(const QByteArray &folder, QObject *context);
