#include "tsavetarget.h"

#include "displayname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel gives up after as many links in a row.
constexpr int MostLinks = 40;

QByteArray ReadLink(const QByteArray &link)
{
    QByteArray text(PATH_MAX, '\0');
    const ssize_t size = readlink(link.constData(), text.data(), text.size());
    return size < 0 ? QByteArray() : text.left(size);
}

// Where a chain of links ends, for a link whose end does not exist: shown only, never written.
QString LastLinkEnd(QByteArray at)
{
    struct stat status;
    for (int step = 0;
         step < MostLinks && lstat(at.constData(), &status) == 0 && S_ISLNK(status.st_mode);
         ++step) {
        const QByteArray text = ReadLink(at);
        at = text.startsWith('/') ? text : at.left(at.lastIndexOf('/') + 1) + text;
    }
    return QDir::cleanPath(QDir::current().absoluteFilePath(QFile::decodeName(at)));
}

void TakeIdentity(TSaveTarget &target, const struct stat &status)
{
    target.device = status.st_dev;
    target.inode = status.st_ino;
    target.mode = status.st_mode;
}

} // namespace

QString TSaveTarget::name() const
{
    return DisplayName(QFileInfo(named).fileName());
}

TSaveTarget InspectSaveTarget(const QString &path)
{
    TSaveTarget target;
    target.named = path;
    target.file = QFile::encodeName(path);
    struct stat status;
    // Whatever keeps the name from being looked at (a missing folder, a name too long) stops
    // the write too, which then tells the cause.
    if (lstat(target.file.constData(), &status) != 0)
        return target;
    if (!S_ISLNK(status.st_mode)) {
        target.kind = TSaveTarget::Kind::Existing;
        TakeIdentity(target, status);
        return target;
    }
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        realpath(target.file.constData(), nullptr), &std::free);
    if (resolved && stat(resolved.get(), &status) == 0) {
        target.kind = TSaveTarget::Kind::LinkToFile;
        target.file = QByteArray(resolved.get());
        target.leadsTo = DisplayName(QFile::decodeName(target.file));
        TakeIdentity(target, status);
        return target;
    }
    target.kind = TSaveTarget::Kind::DanglingLink;
    target.leadsTo = DisplayName(LastLinkEnd(target.file));
    return target;
}
