#include "tchmfile.h"

#include "displayname.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <mspack.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// No page, picture or sitemap of a help file comes near this: a directory that claims more
// is damaged or crafted, and no room is made for what it claims.
constexpr off_t LargestObject = 16 * 1024 * 1024;

// The records of the "#SYSTEM" object that name what the help window shows.
enum SystemCode : quint16 {
    ContentsCode = 0,
    IndexCode = 1,
    DefaultTopicCode = 2,
    TitleCode = 3,
};

quint16 LittleEndianWord(const QByteArray &bytes, qsizetype at)
{
    return quint16(quint8(bytes[at])) | quint16(quint8(bytes[at + 1])) << 8;
}

// A record's text stops at its terminating zero byte.
QString RecordText(const QByteArray &record)
{
    const qsizetype end = record.indexOf('\0');
    return HelpText(end < 0 ? record : record.left(end));
}

QString Quoted(const QString &path)
{
    return QStringLiteral("« %1 »").arg(DisplayName(path));
}

// Help pages are looked up whatever the letter case of the link, as their authors expect.
QString ObjectKey(const QString &objectPath)
{
    return objectPath.toCaseFolded();
}

// What libmspack's open() hands out: the help file on disk, or the object being extracted.
struct Handle
{
    int fd = -1;
    QByteArray *sink = nullptr;
    off_t room = 0;
};

// The library closes what it opened; Close() takes the handle back.
mspack_file *Opened(const Handle &handle)
{
    return reinterpret_cast<mspack_file *>(std::make_unique<Handle>(handle).release());
}

Handle *HandleOf(mspack_file *file)
{
    return reinterpret_cast<Handle *>(file);
}

// chmcmd, the help compiler of the build, repeats the header's first GUID where the second
// belongs ({7C01FD11-...}, as Microsoft's compiler writes it), which libmspack refuses;
// nothing else in its files differs.
void MendHeader(char *header, int size)
{
    constexpr int First = 0x18;
    constexpr int Second = 0x28;
    constexpr int GuidSize = 16;
    if (size >= Second + GuidSize && header[Second] == 0x10
        && std::memcmp(header + First, header + Second, GuidSize) == 0)
        header[Second] = 0x11;
}

} // namespace

// The file system libmspack works through: it reads the help file, and whatever it extracts
// lands in memory, never beyond the length that the directory gave the object.
struct TChmFile::System
{
    static mspack_file *Open(mspack_system *self, const char *filename, int mode)
    {
        auto *system = reinterpret_cast<System *>(self);
        if (mode == MSPACK_SYS_OPEN_WRITE && system->sink)
            return Opened(Handle {-1, system->sink, system->room});
        if (mode != MSPACK_SYS_OPEN_READ)
            return nullptr;
        // Not blocking, and a regular file only: a FIFO put in the file's place meanwhile
        // must not freeze the program.
        const int fd = ::open(filename, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat status;
        if (fd < 0)
            return nullptr;
        if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        return Opened(Handle {fd});
    }

    static void Close(mspack_file *file)
    {
        const std::unique_ptr<Handle> handle(HandleOf(file));
        if (handle->fd >= 0)
            ::close(handle->fd);
    }

    static int Read(mspack_file *file, void *buffer, int bytes)
    {
        const Handle *handle = HandleOf(file);
        if (handle->fd < 0 || bytes < 0)
            return -1;
        const off_t from = lseek(handle->fd, 0, SEEK_CUR);
        int done = 0;
        while (done < bytes) {
            const ssize_t got
                = ::read(handle->fd, static_cast<char *>(buffer) + done, size_t(bytes - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return -1;
            if (got == 0)
                break;
            done += int(got);
        }
        if (from == 0)
            MendHeader(static_cast<char *>(buffer), done);
        return done;
    }

    static int Write(mspack_file *file, void *buffer, int bytes)
    {
        Handle *handle = HandleOf(file);
        if (!handle->sink || bytes < 0 || bytes > handle->room)
            return -1;
        handle->sink->append(static_cast<const char *>(buffer), bytes);
        handle->room -= bytes;
        return bytes;
    }

    static int Seek(mspack_file *file, off_t offset, int mode)
    {
        const Handle *handle = HandleOf(file);
        static constexpr int Whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
        if (handle->fd < 0 || mode < MSPACK_SYS_SEEK_START || mode > MSPACK_SYS_SEEK_END)
            return -1;
        return lseek(handle->fd, offset, Whence[mode]) < 0 ? -1 : 0;
    }

    static off_t Tell(mspack_file *file)
    {
        const Handle *handle = HandleOf(file);
        return handle->fd < 0 ? off_t(handle->sink->size()) : lseek(handle->fd, 0, SEEK_CUR);
    }

    // The library's remarks on a damaged file are for its developers, not for the reader.
    static void Message(mspack_file *, const char *, ...) { }

    static void *Alloc(mspack_system *, size_t bytes) { return std::malloc(bytes); }
    static void Free(void *memory) { std::free(memory); }
    static void Copy(void *from, void *to, size_t bytes) { std::memcpy(to, from, bytes); }

    // First, as libmspack hands this very address back to the functions above.
    mspack_system base
        = {Open, Close, Read, Write, Seek, Tell, Message, Alloc, Free, Copy, nullptr};
    QByteArray *sink = nullptr;
    off_t room = 0;
};

QString UnreadableHelpFile(const QString &path)
{
    return QStringLiteral("Le fichier d'aide %1 est illisible : ce n'est pas un fichier "
                          "d'aide compilé valide, ou il ne peut pas être lu.")
        .arg(Quoted(path));
}

QString HelpText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder western("windows-1252");
    if (western.isValid())
        return western(bytes);
    return QString::fromLatin1(bytes);
}

void TChmFile::Closer::operator()(mschm_decompressor *decompressor) const
{
    mspack_destroy_chm_decompressor(decompressor);
}

TChmFile::TChmFile()
    : m_system(std::make_unique<System>())
{
}

TChmFile::~TChmFile()
{
    close();
}

QString TChmFile::open(const QString &path)
{
    close();
    m_path = path;
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("Le fichier d'aide %1 est introuvable.").arg(Quoted(path));
    if (!info.isFile())
        return QStringLiteral("%1 n'est pas un fichier d'aide.").arg(Quoted(path));
    // The library keeps the name it was given until the file is closed.
    m_encodedPath = QFile::encodeName(path);
    int offsets = MSPACK_ERR_OK;
    MSPACK_SYS_SELFTEST(offsets);
    if (offsets == MSPACK_ERR_OK)
        m_decompressor.reset(mspack_create_chm_decompressor(&m_system->base));
    if (m_decompressor)
        m_header = m_decompressor->open(m_decompressor.get(), m_encodedPath.constData());
    if (m_header)
        for (mschmd_file *object = m_header->files; object; object = object->next)
            m_objects.insert(ObjectKey(QString::fromUtf8(object->filename)), object);
    // Every help file has its system data: a file without it is damaged, cut short perhaps.
    if (!m_header || !readSystemData()) {
        close();
        return UnreadableHelpFile(path);
    }
    return QString();
}

void TChmFile::close()
{
    m_objects.clear();
    if (m_header)
        m_decompressor->close(m_decompressor.get(), m_header);
    m_header = nullptr;
    m_decompressor.reset();
    Title.clear();
    DefaultTopic.clear();
    ContentsFile.clear();
    IndexFile.clear();
}

QStringList TChmFile::pagePaths() const
{
    QStringList paths;
    for (mschmd_file *object = m_header ? m_header->files : nullptr; object;
         object = object->next) {
        const QString path = QString::fromUtf8(object->filename);
        if (path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)
            || path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            paths << path;
    }
    return paths;
}

mschmd_file *TChmFile::find(const QString &objectPath) const
{
    return m_objects.value(ObjectKey(objectPath));
}

bool TChmFile::holds(const QString &objectPath) const
{
    return find(objectPath) != nullptr;
}

bool TChmFile::compressedSectionListed() const
{
    const mschmd_sec_mscompressed &section = m_header->sec1;
    return section.content && section.control && section.rtable && section.spaninfo;
}

std::optional<QByteArray> TChmFile::read(const QString &objectPath) const
{
    mschmd_file *object = find(objectPath);
    if (!object || object->length < 0 || object->length > LargestObject)
        return std::nullopt;
    // Where the directory's listing lacks them, libmspack looks the compressed section's own
    // files up through the chain of directory chunks, a walk that a crafted chain sends
    // round for ever.
    if (object->section->id != 0 && !compressedSectionListed())
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(qsizetype(object->length));
    m_system->sink = &bytes;
    m_system->room = object->length;
    const int error = m_decompressor->extract(m_decompressor.get(), object, "");
    m_system->sink = nullptr;
    if (error != MSPACK_ERR_OK || bytes.size() != qsizetype(object->length))
        return std::nullopt;
    return bytes;
}

bool TChmFile::readSystemData()
{
    const std::optional<QByteArray> system = read(QStringLiteral("/#SYSTEM"));
    if (!system)
        return false;
    // A 4-byte version, then records of a 2-byte code, a 2-byte length and the data.
    const QByteArray &bytes = *system;
    qsizetype at = 4;
    while (at + 4 <= bytes.size()) {
        const quint16 code = LittleEndianWord(bytes, at);
        const quint16 length = LittleEndianWord(bytes, at + 2);
        at += 4;
        if (at + length > bytes.size())
            break;
        const QString text = RecordText(bytes.mid(at, length));
        at += length;
        switch (code) {
        case ContentsCode:
            ContentsFile = text;
            break;
        case IndexCode:
            IndexFile = text;
            break;
        case DefaultTopicCode:
            DefaultTopic = text;
            break;
        case TitleCode:
            Title = text;
            break;
        default:
            break;
        }
    }
    return true;
}
