#include "savewholefile.h"

#include "errorcause.h"

#include <QByteArrayList>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString DanglingLinkText = QStringLiteral(
    "Le fichier « %1 » est un lien vers « %2 », qui n'existe pas : rien n'a été enregistré.");

// Not a system error: what stands under the name is no longer what was checked.
constexpr int ChangedMeanwhile = -1;

QString Cause(int errorNumber, const QString &systemText)
{
    if (errorNumber == ChangedMeanwhile)
        return QStringLiteral("le fichier a changé pendant l'enregistrement");
    return ErrorCause(errorNumber, systemText);
}

[[noreturn]] void Fail(const TSaveTarget &target, int errorNumber)
{
    throw std::runtime_error(
        SaveFailureText(target.named, errorNumber, qt_error_string(errorNumber)).toStdString());
}

// A file descriptor closed when it goes, unless closed before to learn the result.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Q_DISABLE_COPY(FileDescriptor)

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // 0, or the cause when the last writes could not be completed.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

bool IsSameFile(const struct stat &status, const TSaveTarget &target)
{
    return status.st_dev == target.device && status.st_ino == target.inode;
}

off_t ContentSize(const QByteArrayList &content)
{
    off_t size = 0;
    for (const QByteArray &block : content)
        size += block.size();
    return size;
}

// 0, or the cause when the chunk could not be written whole at that offset, which it moves on.
int WriteChunk(int fd, QByteArrayView chunk, off_t &at)
{
    for (qsizetype done = 0; done < chunk.size();) {
        const ssize_t written = pwrite(fd, chunk.data() + done, chunk.size() - done, at);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        done += written;
        at += written;
    }
    return 0;
}

// 0, or the cause of the first write that failed.
int WriteFrom(int fd, const QByteArrayList &content)
{
    off_t at = 0;
    for (const QByteArray &block : content) {
        if (const int cause = WriteChunk(fd, block, at))
            return cause;
    }
    return 0;
}

// 0, or the cause of the first write that failed; complete tells whether the producer came to
// its content's end.
int WriteFrom(int fd, const TContentProducer &content, bool &complete)
{
    off_t at = 0;
    int cause = 0;
    complete = content([&](QByteArrayView chunk, int) {
        cause = WriteChunk(fd, chunk, at);
        return cause == 0;
    });
    return cause;
}

// A new, empty file in the target's folder, under a short name of its own, so that a target
// name near the longest one allowed still leaves room for it.
int CreateBeside(const QByteArray &file, QByteArray &temporary)
{
    const QByteArray folder = file.left(file.lastIndexOf('/') + 1);
    for (;;) {
        temporary = folder + ".listorama-"
            + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

// Puts the complete new file under the name: over the very file that was checked, or under a
// name that was free, and still is, since rename() would replace a link planted meanwhile.
int RenameOver(const QByteArray &temporary, const TSaveTarget &target)
{
    const char *file = target.file.constData();
    if (target.kind != TSaveTarget::Kind::New && target.kind != TSaveTarget::Kind::DanglingLink) {
        struct stat status;
        if (lstat(file, &status) != 0 || !IsSameFile(status, target))
            return ChangedMeanwhile;
        return rename(temporary.constData(), file) == 0 ? 0 : errno;
    }
    if (renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, file, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno == EEXIST ? ChangedMeanwhile : errno;
    // A file system without that rename: link() refuses a name that is taken too.
    if (link(temporary.constData(), file) != 0)
        return errno == EEXIST ? ChangedMeanwhile : errno;
    unlink(temporary.constData());
    return 0;
}

// The temporary file, removed unless it was put under the target's name.
class Temporary
{
public:
    explicit Temporary(const QByteArray &path)
        : m_path(path)
    {
    }
    ~Temporary()
    {
        if (!m_kept)
            unlink(m_path.constData());
    }
    Q_DISABLE_COPY(Temporary)

    void keep() { m_kept = true; }

private:
    const QByteArray &m_path;
    bool m_kept = false;
};

bool SaveThroughTemporary(const TSaveTarget &target, const TContentProducer &content, int created,
    const QByteArray &temporary)
{
    Temporary made(temporary);
    FileDescriptor fd(created);
    // The new file keeps the permissions of the one it replaces, not its set-id bits.
    if (target.kind == TSaveTarget::Kind::Existing || target.kind == TSaveTarget::Kind::LinkToFile)
        fchmod(fd.get(), target.mode & 0777);
    bool complete = false;
    int cause = WriteFrom(fd.get(), content, complete);
    if (cause == 0 && !complete)
        return false;
    if (cause == 0 && fsync(fd.get()) != 0)
        cause = errno;
    const int closed = fd.close();
    if (cause == 0)
        cause = closed;
    if (cause == 0)
        cause = RenameOver(temporary, target);
    if (cause != 0)
        Fail(target, cause);
    made.keep();
    return true;
}

// A reservation that failed may have kept what it got (ext4 does): the room goes back, the
// file keeps its size and, for its owner, its dates.
void GiveBackRoom(int fd, const struct stat &status)
{
    if (ftruncate(fd, status.st_size) != 0)
        return;
    const struct timespec dates[2] = {status.st_atim, status.st_mtim};
    futimens(fd, dates);
}

// Refuses unless every check passes before the first byte is written: the very file checked,
// a regular one, within the size this process may write, with the room for the whole content
// reserved without changing the file.
void CheckInPlace(const TSaveTarget &target, int fd, off_t size, int folderCause)
{
    struct stat status;
    if (fstat(fd, &status) != 0)
        Fail(target, errno);
    if (!IsSameFile(status, target))
        Fail(target, ChangedMeanwhile);
    if (!S_ISREG(status.st_mode))
        Fail(target, folderCause);
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && rlim_t(size) > limit.rlim_cur)
        Fail(target, EFBIG);
    if (size > 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
        const int cause = errno;
        GiveBackRoom(fd, status);
        // Where the file system cannot reserve room, what stops the save is the folder.
        Fail(target, cause == EOPNOTSUPP ? folderCause : cause);
    }
}

// The content whole: written in place, it is only once its size is known and reserved.
std::optional<QByteArrayList> WholeContent(const TContentProducer &content)
{
    QByteArrayList blocks;
    if (!content([&blocks](QByteArrayView chunk, int) {
            blocks.append(chunk.toByteArray());
            return true;
        }))
        return std::nullopt;
    return blocks;
}

bool SaveInPlace(const TSaveTarget &target, const TContentProducer &producer, int folderCause)
{
    const std::optional<QByteArrayList> content = WholeContent(producer);
    if (!content)
        return false;
    // Not following a link, and not waiting on a FIFO put there meanwhile.
    FileDescriptor fd(open(target.file.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isOpen())
        Fail(target, errno == ELOOP ? ChangedMeanwhile : errno);
    const off_t size = ContentSize(*content);
    CheckInPlace(target, fd.get(), size, folderCause);
    int cause = WriteFrom(fd.get(), *content);
    if (cause == 0 && ftruncate(fd.get(), size) != 0)
        cause = errno;
    if (cause == 0 && fsync(fd.get()) != 0)
        cause = errno;
    const int closed = fd.close();
    if (cause == 0)
        cause = closed;
    if (cause != 0)
        Fail(target, cause);
    return true;
}

} // namespace

QString SaveFailureText(const QString &path, int errorNumber, const QString &systemText)
{
    return QStringLiteral("Le fichier « %1 » n'a pas pu être enregistré : %2")
        .arg(path, Cause(errorNumber, systemText));
}

std::optional<TSaveTarget> ConfirmSaveTarget(const QString &path, const AskToReplace &mayReplace)
{
    TSaveTarget target = InspectSaveTarget(path);
    if (target.kind == TSaveTarget::Kind::DanglingLink)
        throw std::runtime_error(DanglingLinkText.arg(target.name(), target.leadsTo).toStdString());
    if (target.kind != TSaveTarget::Kind::New && mayReplace && !mayReplace(target))
        return std::nullopt;
    return target;
}

bool SaveWholeFile(const TSaveTarget &target, const TContentProducer &content)
{
    QByteArray temporary;
    const int created = CreateBeside(target.file, temporary);
    if (created >= 0)
        return SaveThroughTemporary(target, content, created, temporary);
    const int folderCause = errno;
    if (target.kind != TSaveTarget::Kind::Existing && target.kind != TSaveTarget::Kind::LinkToFile)
        Fail(target, folderCause);
    return SaveInPlace(target, content, folderCause);
}

bool SaveWholeFile(const TSaveTarget &target, const QByteArray &content)
{
    return SaveWholeFile(target, [&content](const TContentSink &sink) { return sink(content, 0); });
}
