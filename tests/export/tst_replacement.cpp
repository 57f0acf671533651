// What a save makes of the file it replaces: the same file, with its links, owner, group,
// rights, ACL and extended attributes, whether the new content goes through a new file and a
// rename or is written in place; and what it refuses to replace at all.

#include "exporttesting.h"
#include "listviewtohtml.h"
#include "savewholefile.h"

#include <QTemporaryDir>

#include <QMap>
#include <memory>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>

namespace {

const QByteArray Precious = "PRECIOUS";

// The saver, and a user and a group of the tests' that no account has.
constexpr int Saver = 65534;
constexpr int OtherUser = 4243;
constexpr int SharedGroup = 4242;

// A name that reads backwards and over three lines unless shown by the display rule.
const QString Crafted = QStringLiteral("rapport\u202eTXT.exe\u2028ligne2\nligne3.txt");
const QString CraftedShown = QStringLiteral("rapport?TXT.exe?ligne2?ligne3.txt");

// What a file is, beside its content: its identity, owner, group, rights, links, and its
// extended attributes (the ACL is system.posix_acl_access among them).
struct FileIdentity
{
    ino_t inode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    QMap<QByteArray, QByteArray> attributes;
};

QMap<QByteArray, QByteArray> AttributesOf(const QByteArray &file)
{
    QMap<QByteArray, QByteArray> attributes;
    QByteArray names(llistxattr(file.constData(), nullptr, 0), '\0');
    names.truncate(qMax<ssize_t>(0, llistxattr(file.constData(), names.data(), names.size())));
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value(qMax<ssize_t>(0, lgetxattr(file.constData(), name, nullptr, 0)), '\0');
        value.truncate(
            qMax<ssize_t>(0, lgetxattr(file.constData(), name, value.data(), value.size())));
        attributes.insert(name, value);
    }
    return attributes;
}

FileIdentity IdentityOf(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    struct stat status;
    FileIdentity identity;
    if (lstat(file.constData(), &status) != 0)
        return identity;
    identity = {status.st_ino, status.st_uid, status.st_gid, status.st_mode, status.st_nlink,
        AttributesOf(file)};
    return identity;
}

bool Own(const QString &path, int user, int group)
{
    return chown(QFile::encodeName(path).constData(), user, group) == 0;
}

bool SetMode(const QString &path, mode_t mode)
{
    return chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// A socket bound under the path; the name stays once the socket is closed.
bool MakeSocket(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (size_t(file.size()) >= sizeof(address.sun_path))
        return false;
    qstrcpy(address.sun_path, file.constData());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound
        = fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return bound;
}

} // namespace

class TestReplacement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keepsWhatTheFileWas_data();
    void keepsWhatTheFileWas();
    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestReplacement::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestReplacement::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A stray relative write would land here and show up.
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestReplacement::cleanup()
{
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

void TestReplacement::keepsWhatTheFileWas_data()
{
    // The saver's file "partage/NAME", 0640, holding "PRECIOUS", in the saver's folder, until
    // the shape changes them.
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("output"); // what the saver says; empty when it saved
    QTest::addColumn<bool>("renamed"); // the new content is a new file under the name
    QTest::newRow("plain file of one's own: renamed, rights kept") << "plain"
                                                                   << "liste.txt"
                                                                   << "" << true;
    QTest::newRow("extended attribute: copied, renamed") << "xattr"
                                                         << "liste.txt"
                                                         << "" << true;
    // The ACL's mask would otherwise turn into group bits: the group could read the file.
    QTest::newRow("ACL: copied, renamed") << "acl"
                                          << "liste.txt"
                                          << "" << true;
    // The new file gets the folder's default ACL, which the old file did not have.
    QTest::newRow("default ACL of the folder: not taken, renamed") << "default acl"
                                                                   << "liste.txt"
                                                                   << "" << true;
    // The new file gets the folder's group, which the saver gives back.
    QTest::newRow("own file and group in a setgid folder: group kept, renamed") << "own in setgid"
                                                                                << "liste.txt"
                                                                                << "" << true;
    // A rename would break the link: both names must show the new list.
    QTest::newRow("second hard link: written in place") << "hard link"
                                                        << "liste.txt"
                                                        << "" << false;
    // The saver can't give the file to its owner: a rename would make it the saver's.
    QTest::newRow("another user's file in a shared setgid folder: written in place")
        << "foreign in setgid"
        << "liste.txt"
        << "" << false;
    QTest::newRow("write-protected file of one's own: refused")
        << "protected"
        << "liste.txt"
        << "Le fichier « liste.txt » est protégé en écriture : rien n'a été enregistré." << false;
    QTest::newRow("write-protected file, name shown by the display rule")
        << "protected" << Crafted
        << "Le fichier « " + CraftedShown + " » est protégé en écriture : rien n'a été enregistré."
        << false;
}

void TestReplacement::keepsWhatTheFileWas()
{
    QFETCH(QString, shape);
    QFETCH(QString, name);
    QFETCH(QString, output);
    QFETCH(bool, renamed);
    if (!IsRoot() || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("writing as another user needs root and setpriv");
    if (shape.contains(QLatin1String("acl"))
        && QStandardPaths::findExecutable(QStringLiteral("setfacl")).isEmpty())
        QSKIP("setting an ACL needs setfacl (package acl)");
    // The saver gets a copy of the saving program in a folder it may enter.
    QVERIFY(QFile::setPermissions(
        m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
    const QString program = path("export_save");
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/export_save", program));
    const QString folder = path("partage");
    QVERIFY(QDir().mkdir(folder));
    const QString target = folder + "/" + name;
    const QString second = folder + "/second.txt";
    QVERIFY(WriteAll(target, Precious));
    QVERIFY(Own(folder, Saver, Saver));
    QVERIFY(Own(target, Saver, Saver));
    QVERIFY(SetMode(target, 0640));
    QString groups = QStringLiteral("--clear-groups");
    if (shape.endsWith(QLatin1String("in setgid"))) {
        QVERIFY(Own(folder, 0, SharedGroup));
        QVERIFY(SetMode(folder, 02775));
        groups = QStringLiteral("--groups=%1").arg(SharedGroup);
    }
    if (shape == QLatin1String("foreign in setgid")) {
        QVERIFY(Own(target, OtherUser, SharedGroup));
        QVERIFY(SetMode(target, 0664));
    } else if (shape == QLatin1String("hard link")) {
        QVERIFY(link(QFile::encodeName(target).constData(), QFile::encodeName(second).constData())
            == 0);
    } else if (shape == QLatin1String("xattr")) {
        const int set
            = setxattr(QFile::encodeName(target).constData(), "user.origine", "appareil", 8, 0);
        if (set != 0 && errno == ENOTSUP)
            QSKIP("the test folder's file system keeps no user.* attributes");
        QVERIFY(set == 0);
    } else if (shape == QLatin1String("acl")) {
        QVERIFY(Run(QStringLiteral("setfacl"),
            {QStringLiteral("-m"), QStringLiteral("u:%1:r").arg(OtherUser), target}));
    } else if (shape == QLatin1String("default acl")) {
        QVERIFY(Run(QStringLiteral("setfacl"),
            {QStringLiteral("-d"), QStringLiteral("-m"), QStringLiteral("u:%1:rwx").arg(OtherUser),
                folder}));
    } else if (shape == QLatin1String("protected")) {
        QVERIFY(SetMode(target, 0444));
    }
    const FileIdentity before = IdentityOf(target);
    const QStringList entries = Entries(folder);

    QProcess child;
    child.start(QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=%1").arg(Saver), QStringLiteral("--regid=%1").arg(Saver), groups,
            program, target});
    const QByteArray list = "fichier.txt 1 Ko Document texte brut 01/01/2011 10:00:00\r\n";
    child.write(list);
    child.closeWriteChannel();
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), output);
    QCOMPARE(child.exitCode(), output.isEmpty() ? 0 : 1);

    // Nothing is left beside it, and the file is what it was but for its content.
    QCOMPARE(Entries(folder), entries);
    const QByteArray content = output.isEmpty() ? list : Precious;
    QCOMPARE(ReadAll(target), content);
    if (shape == QLatin1String("hard link"))
        QCOMPARE(ReadAll(second), content);
    const FileIdentity after = IdentityOf(target);
    QCOMPARE(after.inode != before.inode, renamed);
    QCOMPARE(after.owner, before.owner);
    QCOMPARE(after.group, before.group);
    QCOMPARE(after.mode, before.mode);
    QCOMPARE(after.links, before.links);
    QCOMPARE(after.attributes, before.attributes);
}

void TestReplacement::refusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("shape"); // what stands under "liste.txt" or "liste.html"
    QTest::addColumn<bool>("html"); // Exporter's page, or else Enregistrer's text
    for (const bool html : {false, true}) {
        const char *writer = html ? "page" : "text";
        for (const char *shape :
            {"folder", "FIFO", "socket", "device", "link to a folder", "link to a device"})
            QTest::addRow("%s, %s", writer, shape) << QString::fromLatin1(shape) << html;
    }
}

void TestReplacement::refusesWhatIsNoRegularFile()
{
    QFETCH(QString, shape);
    QFETCH(bool, html);
    const QString name = html ? QStringLiteral("liste.html") : QStringLiteral("liste.txt");
    const QString target = path(name);
    const QByteArray file = QFile::encodeName(target);
    QVERIFY(QDir().mkdir(path("dossier")));
    // The device is the tests' own: a save through a link that went wrong would replace the
    // system's /dev/null.
    const QString device = shape == QLatin1String("device") ? target : path("appareil");
    if (shape.contains(QLatin1String("device"))
        && mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        QSKIP("making a device needs the right to");
    if (shape == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(target));
    else if (shape == QLatin1String("FIFO"))
        QVERIFY(mkfifo(file.constData(), 0666) == 0);
    else if (shape == QLatin1String("socket"))
        QVERIFY(MakeSocket(target));
    else if (shape == QLatin1String("link to a folder"))
        QVERIFY(QFile::link(path("dossier"), target));
    else if (shape == QLatin1String("link to a device"))
        QVERIFY(QFile::link(device, target));
    const FileIdentity before = IdentityOf(target);
    const QStringList entries = Entries(m_dir->path());

    bool asked = false;
    const AskToReplace ask = [&asked](const TSaveTarget &) { return asked = true; };
    QString refusal;
    FileList files;
    AddRows(files.list, {{"a.txt", "1 Ko", "Document texte brut", "01/01/2011 10:00:00"}});
    try {
        if (html) {
            ListViewToHTML(files.list, ListName, target, ask);
        } else {
            files.engine.FileName = target;
            files.engine.ExportType = xtTXT;
            files.engine.MayReplace = ask;
            files.engine.Execute();
        }
    } catch (const std::runtime_error &error) {
        refusal = QString::fromUtf8(error.what());
    }
    // Refused before the question, which could only lead to a failure or a lost FIFO.
    QCOMPARE(refusal,
        QStringLiteral("« %1 » n'est pas un fichier ordinaire : rien n'a été enregistré.")
            .arg(name));
    QVERIFY(!asked);
    QCOMPARE(Entries(m_dir->path()), entries);
    QCOMPARE(IdentityOf(target).mode, before.mode);
    QCOMPARE(IdentityOf(target).inode, before.inode);
    QCOMPARE(Entries(path("dossier")), QStringList());
    if (shape.contains(QLatin1String("device")))
        QVERIFY(S_ISCHR(IdentityOf(device).mode));
}

QTEST_MAIN(TestReplacement)
#include "tst_replacement.moc"
