#include "tchmfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <chm_lib.h>

namespace {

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
    return QStringLiteral("« %1 »").arg(path);
}

} // namespace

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

void TChmFile::Closer::operator()(chmFile *file) const
{
    chm_close(file);
}

TChmFile::TChmFile() = default;
TChmFile::~TChmFile() = default;

QString TChmFile::open(const QString &path)
{
    m_file.reset();
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("Le fichier d'aide %1 est introuvable.").arg(Quoted(path));
    if (!info.isFile())
        return QStringLiteral("%1 n'est pas un fichier d'aide.").arg(Quoted(path));
    m_file.reset(chm_open(QFile::encodeName(path).constData()));
    // Every help file has its system data: a file without it is damaged, cut short perhaps.
    if (!m_file || !readSystemData()) {
        m_file.reset();
        return QStringLiteral("Le fichier d'aide %1 est illisible : ce n'est pas un fichier "
                              "d'aide compilé valide, ou il ne peut pas être lu.")
            .arg(Quoted(path));
    }
    return QString();
}

std::optional<QByteArray> TChmFile::read(const QString &objectPath) const
{
    if (!m_file)
        return std::nullopt;
    chmUnitInfo unit;
    const QByteArray name = objectPath.toUtf8();
    if (chm_resolve_object(m_file.get(), name.constData(), &unit) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    // A damaged directory may give any length: refuse what no help object could need rather
    // than try to allocate it.
    constexpr LONGUINT64 LargestObject = 256 * 1024 * 1024;
    if (unit.length > LargestObject)
        return std::nullopt;
    QByteArray bytes(qsizetype(unit.length), Qt::Uninitialized);
    const LONGINT64 got = chm_retrieve_object(m_file.get(), &unit,
        reinterpret_cast<unsigned char *>(bytes.data()), 0, LONGINT64(unit.length));
    if (got != LONGINT64(unit.length))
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
