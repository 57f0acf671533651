#pragma once

#include "tsavetarget.h"

#include <QByteArrayList>
#include <QString>

#include <functional>
#include <optional>

// Answers whether the file found under a save's name may be replaced.
using AskToReplace = std::function<bool(const TSaveTarget &)>;

// What a save under the path is to write: asks the question (an empty one answers yes) when
// a file stands there, and answers nothing when it was answered no. Throws std::runtime_error
// with the French refusal, before any question, for a dangling link (through which no file is
// ever created), for what is no regular file (a folder, a FIFO, a socket, a device, or a link
// to one) and for a file the saver may not write. Names and paths read by the display rule.
std::optional<TSaveTarget> ConfirmSaveTarget(const QString &path, const AskToReplace &mayReplace);

// Writes the blocks, one after the other, as the whole new content of the file checked. The
// old file is replaced only once the new content is complete, by a new file renamed over it
// where that new file can be made what the old one was (one link; the same owner, group,
// rights, ACL and extended attributes); otherwise, and in a folder that takes no new file, the
// file is written in place, and only once the room for the whole content is reserved. Throws
// std::runtime_error naming the file and the cause, in French, when it cannot be written; the
// old file is then left as it was.
void SaveWholeFile(const TSaveTarget &target, const QByteArrayList &content);

// The error box's text for a file that could not be written: its path (by the display rule)
// and the cause, told from the system's error number, or the system's own text for a cause
// that has no French wording here.
QString SaveFailureText(const QString &path, int errorNumber, const QString &systemText);
