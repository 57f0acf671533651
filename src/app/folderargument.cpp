#include "folderargument.h"

#include "displayname.h"
#include "errorcause.h"

#include <QByteArrayList>
#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "scheme:" at the start of an argument, as URIs begin; a path never has a colon before its
// first slash unless it is a relative name like "a:b", which is taken as a path.
bool IsUri(QByteArrayView argument)
{
    const qsizetype colon = argument.indexOf(':');
    if (colon < 1 || !argument.sliced(colon).startsWith(":/"))
        return false;
    for (qsizetype at = 0; at < colon; ++at) {
        const char c = argument.at(at);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(at > 0 && other))
            return false;
    }
    return true;
}

// The path of a file: URI, decoded; nothing for another scheme or host.
std::optional<QByteArray> UriPath(QByteArrayView uri)
{
    const qsizetype colon = uri.indexOf(':');
    if (uri.first(colon).compare("file", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    QByteArrayView rest = uri.sliced(colon + 1);
    if (rest.startsWith("//")) {
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf('/');
        const QByteArrayView host = slash < 0 ? rest : rest.first(slash);
        if (!host.isEmpty() && host.compare("localhost", Qt::CaseInsensitive) != 0)
            return std::nullopt;
        rest = slash < 0 ? QByteArrayView("/") : rest.sliced(slash);
    }
    // A query or fragment names no part of a local file's path.
    const qsizetype end = rest.indexOf('?') < 0 ? rest.indexOf('#') : rest.indexOf('?');
    if (end >= 0)
        rest = rest.first(end);
    // An escaped NUL would cut the path short where the system reads it.
    const QByteArray path = QByteArray::fromPercentEncoding(rest.toByteArray());
    if (path.contains('\0'))
        return std::nullopt;
    return path;
}

QByteArray CleanPath(QByteArrayView path)
{
    QByteArrayList steps;
    for (const QByteArrayView step : QByteArray::fromRawData(path.data(), path.size()).split('/')) {
        if (step.isEmpty() || step == ".")
            continue;
        if (step == "..") {
            if (!steps.isEmpty())
                steps.removeLast();
            continue;
        }
        steps.append(step.toByteArray());
    }
    return '/' + steps.join('/');
}

} // namespace

std::optional<QByteArray> FolderArgument(QByteArrayView argument, QByteArrayView workingFolder)
{
    if (IsUri(argument)) {
        const std::optional<QByteArray> path = UriPath(argument);
        if (!path || !path->startsWith('/'))
            return std::nullopt;
        return CleanPath(*path);
    }
    if (argument.startsWith('/'))
        return CleanPath(argument);
    return CleanPath(workingFolder.toByteArray() + '/' + argument.toByteArray());
}

QByteArray WorkingFolder()
{
    char folder[PATH_MAX];
    return getcwd(folder, sizeof folder) ? QByteArray(folder) : QByteArray("/");
}

QString FolderText(const QByteArray &folder)
{
    return QFile::decodeName(folder);
}

QString FolderOpenFailure(const std::optional<QByteArray> &folder, QByteArrayView given)
{
    const QString text = QStringLiteral("Le dossier « %1 » n'a pas pu être ouvert : %2");
    if (!folder)
        return text.arg(
            DisplayName(given), QStringLiteral("ce n'est pas un dossier de cet ordinateur"));
    const QString shown = DisplayName(*folder);
    struct stat status;
    if (stat(folder->constData(), &status) != 0)
        return text.arg(shown, ErrorCause(errno));
    if (!S_ISDIR(status.st_mode))
        return text.arg(shown, QStringLiteral("ce n'est pas un dossier"));
    const int descriptor = open(folder->constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return text.arg(shown, ErrorCause(errno));
    close(descriptor);
    return QString();
}
