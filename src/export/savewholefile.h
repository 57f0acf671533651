#pragma once

#include "tsavetarget.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// Answers whether the file found under a save's name may be replaced.
using AskToReplace = std::function<bool(const TSaveTarget &)>;

// What a save under the path is to write: asks the question (an empty one answers yes) when
// something stands there, and answers nothing when it was answered no. Throws
// std::runtime_error with the French refusal for a dangling link, through which no file is
// ever created.
std::optional<TSaveTarget> ConfirmSaveTarget(const QString &path, const AskToReplace &mayReplace);

// Takes a content's chunks, in order, as they are made, with the number of rows the content has
// come to; answers false to stop the content there.
using TContentSink = std::function<bool(QByteArrayView chunk, int rows)>;
// Makes a content, handing it to the sink chunk by chunk, so that no one holds it whole;
// answers false when it stopped before its end (the sink refused a chunk, or a row could not
// be made).
using TContentProducer = std::function<bool(const TContentSink &sink)>;

// Writes what the producer makes as the whole new content of the file checked. The old file is
// replaced only once the new content is complete; in a folder that takes no new file, a file
// found there is written in place, and only once the room for the whole content is reserved.
// Answers false, the old file left as it was, when the producer stopped before its end.
// Throws std::runtime_error naming the file and the cause, in French, when it cannot be
// written; the old file is then left as it was.
bool SaveWholeFile(const TSaveTarget &target, const TContentProducer &content);
// The same for a content made already.
bool SaveWholeFile(const TSaveTarget &target, const QByteArray &content);

// The error box's text for a file that could not be written: its path and the cause, told
// from the system's error number, or the system's own text for a cause that has no French
// wording here.
QString SaveFailureText(const QString &path, int errorNumber, const QString &systemText);
