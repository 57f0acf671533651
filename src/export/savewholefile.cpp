#include "savewholefile.h"

#include "displayname.h"
#include "errorcause.h"

#include <QByteArrayList>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const QString DanglingLinkText = QStringLiteral(
    "Le fichier « %1 » est un lien vers « %2 », qui n'existe pas : rien n'a été enregistré.");
// As cp refuses: the owner took the right to write away on purpose.
const QString ProtectedText
    = QStringLiteral("Le fichier « %1 » est protégé en écriture : rien n'a été enregistré.");
// A folder, a FIFO, a socket or a device: writing there would fail, hang or replace it.
const QString NotRegularText
    = QStringLiteral("« %1 » n'est pas un fichier ordinaire : rien n'a été enregistré.");

// Not system errors: what stands under the name is no longer what was checked; the file could
// be neither replaced as it is (more links, an owner or attributes the saver can't give) nor
// rewritten in place safely (no room reserved on this file system).
constexpr int ChangedMeanwhile = -1;
constexpr int CannotKeep = -2;

QString Cause(int errorNumber, const QString &systemText)
{
    if (errorNumber == ChangedMeanwhile)
        return QStringLiteral("le fichier a changé pendant l'enregistrement");
    if (errorNumber == CannotKeep)
        return QStringLiteral("ce système de fichiers ne permet pas de le réécrire sans risque");
    return ErrorCause(errorNumber, systemText);
}

[[noreturn]] void Refuse(const QString &text)
{
    throw std::runtime_error(text.toStdString());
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
int CreateBeside(const QByteArray &file, QByteArray &temporary, mode_t mode)
{
    const QByteArray folder = file.left(file.lastIndexOf('/') + 1);
    for (;;) {
        temporary = folder + ".listorama-"
            + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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

// Writes the content into the new file, then puts it under the name; the new file goes when
// anything fails, or when the producer stops before its end.
bool SaveThroughTemporary(const TSaveTarget &target, const TContentProducer &content,
    FileDescriptor &fd, const QByteArray &temporary)
{
    Temporary made(temporary);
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

// The names of a file's extended attributes (its ACL among them), or nullopt when they cannot
// be read.
std::optional<QByteArrayList> AttributeNames(int fd)
{
    for (;;) {
        const ssize_t size = flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional(QByteArrayList()) : std::nullopt;
        QByteArray names(size, '\0');
        const ssize_t got = flistxattr(fd, names.data(), names.size());
        if (got < 0 && errno == ERANGE)
            continue; // one came meanwhile
        if (got < 0)
            return std::nullopt;
        names.truncate(got);
        if (names.endsWith('\0'))
            names.chop(1);
        return names.isEmpty() ? QByteArrayList() : names.split('\0');
    }
}

bool CopyAttribute(int from, int to, const QByteArray &name)
{
    for (;;) {
        const ssize_t size = fgetxattr(from, name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        QByteArray value(size, '\0');
        const ssize_t got = fgetxattr(from, name.constData(), value.data(), value.size());
        if (got < 0 && errno == ERANGE)
            continue;
        return got >= 0 && fsetxattr(to, name.constData(), value.constData(), got, 0) == 0;
    }
}

// Gives the new file the old one's extended attributes, and only them: its ACL (kept as
// system.posix_acl_access), its user.* attributes, and whatever the folder's default ACL put
// on the new file is taken away again.
bool CopyAttributes(int from, int to)
{
    const std::optional<QByteArrayList> kept = AttributeNames(from);
    const std::optional<QByteArrayList> given = AttributeNames(to);
    if (!kept || !given)
        return false;
    for (const QByteArray &name : *given) {
        if (!kept->contains(name) && fremovexattr(to, name.constData()) != 0)
            return false;
    }
    return std::all_of(kept->cbegin(), kept->cend(),
        [from, to](const QByteArray &name) { return CopyAttribute(from, to, name); });
}

// Makes the new file what the old one was, before it holds a byte: its owner and group, its
// attributes and ACL, its permissions (not its set-id bits). False where the saver cannot:
// a rename would then change what the file is.
bool TakeOver(const struct stat &old, int from, int to)
{
    struct stat fresh;
    if (old.st_nlink != 1 || fstat(to, &fresh) != 0)
        return false;
    if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid)
        && fchown(to, old.st_uid, old.st_gid) != 0)
        return false;
    // The permissions after the ACL: chmod sets the ACL's mask from the group bits, which the
    // old file's mask already is.
    return CopyAttributes(from, to) && fchmod(to, old.st_mode & 0777) == 0;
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

// Refuses unless the content is within the size this process may write and the room for it is
// reserved without changing the file (the file open is the very one checked), before the first
// byte is written. Where the file system cannot reserve room, what stops the save is what kept
// it from a new file: the folder's cause, or a file that a rename would change.
void CheckInPlace(const TSaveTarget &target, int fd, off_t size, int replaceCause)
{
    struct stat status;
    if (fstat(fd, &status) != 0)
        Fail(target, errno);
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && rlim_t(size) > limit.rlim_cur)
        Fail(target, EFBIG);
    if (size > 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
        const int cause = errno;
        GiveBackRoom(fd, status);
        Fail(target, cause == EOPNOTSUPP ? replaceCause : cause);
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

bool SaveInPlace(const TSaveTarget &target, FileDescriptor &fd, const TContentProducer &producer,
    int replaceCause)
{
    const std::optional<QByteArrayList> content = WholeContent(producer);
    if (!content)
        return false;
    const off_t size = ContentSize(*content);
    CheckInPlace(target, fd.get(), size, replaceCause);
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

// A file bigger than this process may write (ulimit -f) would kill it with SIGXFSZ, halfway
// through, the new file left behind: ignored, the write fails with EFBIG instead.
void IgnoreSizeSignal()
{
    static const bool ignored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    Q_UNUSED(ignored);
}

// A new file under a name that was free.
bool SaveNew(const TSaveTarget &target, const TContentProducer &content)
{
    QByteArray temporary;
    FileDescriptor fd(CreateBeside(target.file, temporary, 0666));
    if (!fd.isOpen())
        Fail(target, errno);
    return SaveThroughTemporary(target, content, fd, temporary);
}

// The file found under the name, opened to be looked at and maybe written in place: not
// following a link, and not waiting on a FIFO put there meanwhile.
int OpenChecked(const TSaveTarget &target, struct stat &status)
{
    const int fd = open(target.file.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        Fail(target, errno == ELOOP ? ChangedMeanwhile : errno);
    if (fstat(fd, &status) != 0 || !IsSameFile(status, target) || !S_ISREG(status.st_mode)) {
        ::close(fd);
        Fail(target, ChangedMeanwhile);
    }
    return fd;
}

// Replaces a file found under the name: through a new file and a rename where that keeps the
// file as it was, in place otherwise (GLib's g_file_replace and Vim's backupcopy=auto decide
// alike).
bool SaveOver(const TSaveTarget &target, const TContentProducer &content)
{
    struct stat status;
    FileDescriptor old(OpenChecked(target, status));
    QByteArray temporary;
    // Readable by the saver alone until it is what the old file was.
    FileDescriptor fresh(CreateBeside(target.file, temporary, 0600));
    if (!fresh.isOpen())
        return SaveInPlace(target, old, content, errno);
    if (TakeOver(status, old.get(), fresh.get()))
        return SaveThroughTemporary(target, content, fresh, temporary);
    fresh.close();
    unlink(temporary.constData());
    return SaveInPlace(target, old, content, CannotKeep);
}

} // namespace

QString SaveFailureText(const QString &path, int errorNumber, const QString &systemText)
{
    return QStringLiteral("Le fichier « %1 » n'a pas pu être enregistré : %2")
        .arg(DisplayName(path), Cause(errorNumber, systemText));
}

std::optional<TSaveTarget> ConfirmSaveTarget(const QString &path, const AskToReplace &mayReplace)
{
    TSaveTarget target = InspectSaveTarget(path);
    // Refused before a question that would then be pointless.
    if (target.kind == TSaveTarget::Kind::DanglingLink)
        Refuse(DanglingLinkText.arg(target.name(), target.leadsTo));
    if (target.exists() && !S_ISREG(target.mode))
        Refuse(NotRegularText.arg(target.name()));
    if (target.exists() && faccessat(AT_FDCWD, target.file.constData(), W_OK, AT_EACCESS) != 0
        && errno == EACCES)
        Refuse(ProtectedText.arg(target.name()));
    if (target.exists() && mayReplace && !mayReplace(target))
        return std::nullopt;
    return target;
}

bool SaveWholeFile(const TSaveTarget &target, const TContentProducer &content)
{
    IgnoreSizeSignal();
    return target.exists() ? SaveOver(target, content) : SaveNew(target, content);
}

bool SaveWholeFile(const TSaveTarget &target, const QByteArray &content)
{
    return SaveWholeFile(target, [&content](const TContentSink &sink) { return sink(content, 0); });
}
