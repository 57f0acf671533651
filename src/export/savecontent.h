#pragma once

#include "runwrite.h"
#include "savewholefile.h"

#include <QString>

// Writes what the producer makes to the path, making the folders it lacks, once the question (if
// any) about what stands under the path was answered yes; an existing file is replaced only once
// the content is complete. The write goes through the runner where one is given (see RunWrite).
// Throws std::runtime_error naming the file and the cause, in French, when the content cannot be
// written or a save refuses to replace what stands under the path (see ConfirmSaveTarget).
void SaveContent(const QString &path, const TContentProducer &content,
    const AskToReplace &mayReplace = {}, const TWriteRunner &runner = {});
