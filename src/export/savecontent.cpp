/*
 * Asks about the target before anything is touched, then makes the folders and writes the file
 * within the delivery, so a no leaves no new folder.
 */
#include "savecontent.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <stdexcept>

namespace {

void MakeFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).path();
    // Cleared so that an earlier call's error is not taken for mkpath's, which answers only a
    // bool.
    errno = 0;
    if (QDir().mkpath(folder))
        return;
    // mkpath answers "exists" for a component that is a file, not a folder.
    const int cause = errno == EEXIST ? ENOTDIR : errno;
    throw std::runtime_error(SaveFailureText(path, cause, qt_error_string(cause)).toStdString());
}

} // namespace

void SaveContent(const QString &path, const TContentProducer &content,
    const AskToReplace &mayReplace, const TWriteRunner &runner)
{
    const std::optional<TSaveTarget> target = ConfirmSaveTarget(path, mayReplace);
    if (!target)
        return;
    // The delivery refers to this call's locals: the runner must finish with it before returning.
    RunWrite(runner, content, [&](const TContentProducer &made) {
        MakeFolderOf(path);
        return SaveWholeFile(*target, made);
    });
}
