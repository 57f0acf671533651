// What a save may never do: lose the file it was to replace when it fails, write through a
// symbolic link without saying where it leads, or land in another folder than the dialog shows.

#include "expectedoutputs.h"
#include "exporttesting.h"
#include "listviewtohtml.h"
#include "runhandler.h"
#include "savewholefile.h"
#include "startup.h"
#include "tmxlistviewexport.h"
#include "tprincipalform.h"

#include <QTemporaryDir>

#include <cstring>
#include <dirent.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>

using Command = void (TPrincipalForm::*)();
Q_DECLARE_METATYPE(Command)

namespace {

const QByteArray Precious = "PRECIOUS";

// A list's text of some 200 KiB, more than a nearly full disk has room for.
QByteArray LargeList()
{
    QByteArray text;
    for (int row = 0; row < 3000; ++row)
        text += QStringLiteral("fichier-%1.txt 1 Ko Document texte brut 01/01/2011 10:00:00\r\n")
                    .arg(row, 4, 10, QLatin1Char('0'))
                    .toUtf8();
    return text;
}

QString Failure(const QString &path, const QString &cause)
{
    return QStringLiteral("Le fichier « %1 » n'a pas pu être enregistré : %2").arg(path, cause);
}

// A file system ("ext4", "ext2") in an image file, mounted through a loop device; undone when
// it goes.
class LoopDisk
{
public:
    LoopDisk(const QString &type, const QString &image, const QString &folder, int kilobytes)
        : m_folder(folder)
    {
        QFile file(image);
        // No blocks kept for root: the unprivileged writer meets the same full disk.
        m_mounted = file.open(QIODevice::WriteOnly) && file.resize(qint64(kilobytes) * 1024)
            && Run(QStringLiteral("mkfs.") + type,
                {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-m"),
                    QStringLiteral("0"), image})
            && Run(QStringLiteral("mount"),
                {QStringLiteral("-o"), QStringLiteral("loop"), image, folder});
    }
    ~LoopDisk()
    {
        if (m_mounted)
            Run(QStringLiteral("umount"), {m_folder});
    }
    Q_DISABLE_COPY(LoopDisk)

    bool mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

// Fills the file system of the folder, then gives back that much room.
bool FillLeaving(const QString &folder, qint64 room)
{
    QFile filler(folder + "/remplissage");
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray chunk(64 * 1024, 'x');
    while (filler.write(chunk) > 0) { }
    filler.close();
    return filler.resize(qMax<qint64>(0, filler.size() - room)) && Run("sync", {});
}

qulonglong FreeBytes(const QString &folder)
{
    struct statvfs disk;
    return statvfs(QFile::encodeName(folder).constData(), &disk) == 0
        ? qulonglong(disk.f_bfree) * disk.f_frsize
        : 0;
}

// What a path shows without following it, and what it holds.
struct FileState
{
    QByteArray content;
    qint64 size = -1;
    bool isLink = false;
    QString leadsTo;
};

FileState StateOf(const QString &path)
{
    struct stat status;
    FileState state;
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return state;
    state.isLink = S_ISLNK(status.st_mode);
    state.leadsTo = QFileInfo(path).symLinkTarget();
    state.content = ReadAll(path);
    state.size = QFileInfo(path).size();
    return state;
}

// A folder's entries as the file system spells them, "." and ".." left out.
QList<QByteArray> RawEntries(const QByteArray &folder)
{
    QList<QByteArray> names;
    if (DIR *entries = opendir(folder.constData())) {
        while (const dirent *entry = readdir(entries)) {
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        }
        closedir(entries);
    }
    return names;
}

bool Link(const QString &target, const QString &link)
{
    return symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

} // namespace

class TestSaveSafety : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void linkUnderTheName_data();
    void linkUnderTheName();
    void oneQuestionAboutTheFileWritten_data();
    void oneQuestionAboutTheFileWritten();
    void fileChangedBeforeTheAnswer_data();
    void fileChangedBeforeTheAnswer();
    void dialogFolder_data();
    void dialogFolder();
    void namesShownByTheDisplayRule_data();
    void namesShownByTheDisplayRule();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString makeFolder(const QString &name) const;

    std::unique_ptr<TPrincipalForm> m_form;
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_home;
};

void TestSaveSafety::initTestCase()
{
    // The program's own set-up: French locale and Qt's French texts, which the dialog's
    // question is written in.
    PrepareApplication(*qApp);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    m_home = qgetenv("HOME");
}

void TestSaveSafety::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_form = std::make_unique<TPrincipalForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestSaveSafety::cleanup()
{
    m_form.reset();
    qputenv("HOME", m_home);
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

QString TestSaveSafety::makeFolder(const QString &name) const
{
    QDir(m_dir->path()).mkpath(name);
    return path(name);
}

void TestSaveSafety::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("disk"); // "tmpfs", "ext4" or "ext2"
    QTest::addColumn<qint64>("room"); // left on the disk, in bytes; -1 for plenty
    QTest::addColumn<bool>("folderTakesNewFiles");
    QTest::addColumn<int>("sizeLimit"); // the writer's largest file, in KiB; 0 for none
    QTest::addColumn<int>("oldCopies"); // the old file holds "PRECIOUS" that many times
    QTest::addColumn<QString>("cause"); // empty when the list is saved
    const QString full = QStringLiteral("plus d'espace libre sur le disque");
    const QString tooLarge = QStringLiteral("le fichier dépasse la taille permise");
    // tmpfs gives back what a failed reservation took; ext4 keeps it, and the file in place
    // would then be cut short by the full disk.
    QTest::newRow("tmpfs, folder refuses a new file, disk nearly full")
        << "tmpfs" << qint64(64 * 1024) << false << 0 << 1 << full;
    QTest::newRow("ext4, folder refuses a new file, disk nearly full")
        << "ext4" << qint64(64 * 1024) << false << 0 << 1 << full;
    QTest::newRow("ext4, folder refuses a new file, disk full")
        << "ext4" << qint64(0) << false << 0 << 1 << full;
    QTest::newRow("tmpfs, folder refuses a new file, room enough")
        << "tmpfs" << qint64(-1) << false << 0 << 1 << QString();
    QTest::newRow("ext4, folder refuses a new file, room enough")
        << "ext4" << qint64(-1) << false << 0 << 1 << QString();
    QTest::newRow("ext4, folder refuses a new file, old file longer than the list")
        << "ext4" << qint64(-1) << false << 0 << 40000 << QString();
    QTest::newRow("ext4, folder refuses a new file, list beyond the writer's size limit")
        << "ext4" << qint64(-1) << false << 64 << 1 << tooLarge;
    // ext2 reserves no room: the save cannot be made safely in place.
    QTest::newRow("ext2, folder refuses a new file, room enough")
        << "ext2" << qint64(-1) << false << 0 << 1 << QStringLiteral("permission refusée");
    QTest::newRow("tmpfs, folder takes a new file, disk nearly full")
        << "tmpfs" << qint64(64 * 1024) << true << 0 << 1 << full;
    QTest::newRow("ext4, folder takes a new file, disk nearly full")
        << "ext4" << qint64(64 * 1024) << true << 0 << 1 << full;
    // Where the new file would go beyond the limit (ulimit -f), SIGXFSZ would end the saver
    // halfway and leave the new file behind.
    QTest::newRow("tmpfs, folder takes a new file, list beyond the writer's size limit")
        << "tmpfs" << qint64(-1) << true << 64 << 1 << tooLarge;
    QTest::newRow("ext4, folder takes a new file, list beyond the writer's size limit")
        << "ext4" << qint64(-1) << true << 64 << 1 << tooLarge;
}

void TestSaveSafety::failedSaveKeepsTheOldFile()
{
    QFETCH(QString, disk);
    QFETCH(qint64, room);
    QFETCH(bool, folderTakesNewFiles);
    QFETCH(int, sizeLimit);
    QFETCH(int, oldCopies);
    QFETCH(QString, cause);
    if (!IsRoot() || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("mounting a disk and writing as another user need root and setpriv");
    // The other user gets a copy of the saving program in a folder it may enter.
    QVERIFY(QFile::setPermissions(
        m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
    const QString program = path("export_save");
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/export_save", program));
    const QString mountPoint = makeFolder("disque");
    std::optional<Mount> tmpfs;
    std::optional<LoopDisk> image;
    if (disk == QLatin1String("tmpfs")) {
        tmpfs.emplace(mountPoint, 2048);
        QVERIFY(tmpfs->mounted());
    } else {
        image.emplace(disk, path("disque.img"), mountPoint, 8192);
        QVERIFY2(image->mounted(), "mkfs and a loop device are needed");
    }
    // A folder of root's, or of the writer's, holding the writer's own file.
    const QString folder = mountPoint + "/racine";
    QVERIFY(QDir().mkdir(folder));
    const QString target = folder + "/liste.txt";
    const QByteArray old = Precious.repeated(oldCopies);
    QVERIFY(WriteAll(target, old));
    QVERIFY(Run(QStringLiteral("chown"), {QStringLiteral("65534:65534"), target}));
    if (folderTakesNewFiles)
        QVERIFY(Run(QStringLiteral("chown"), {QStringLiteral("65534:65534"), folder}));
    if (room >= 0)
        QVERIFY(FillLeaving(mountPoint, room));
    const FileState before = StateOf(target);
    const QStringList entries = Entries(folder);
    const qulonglong free = FreeBytes(mountPoint);

    QStringList arguments {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
        QStringLiteral("--clear-groups"), program, target};
    QString runner = QStringLiteral("setpriv");
    if (sizeLimit > 0) {
        arguments.prepend(runner);
        arguments.prepend(QStringLiteral("--fsize=%1").arg(sizeLimit * 1024));
        runner = QStringLiteral("prlimit");
    }
    QProcess child;
    child.start(runner, arguments);
    const QByteArray list = LargeList();
    child.write(list);
    child.closeWriteChannel();
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()),
        cause.isEmpty() ? QString() : Failure(target, cause));
    QCOMPARE(child.exitCode(), cause.isEmpty() ? 0 : 1);
    QCOMPARE(Entries(folder), entries);
    if (cause.isEmpty()) {
        QCOMPARE(ReadAll(target), list);
        QCOMPARE(QFileInfo(target).size(), qint64(list.size()));
        return;
    }
    const FileState after = StateOf(target);
    QCOMPARE(after.content, before.content);
    QCOMPARE(after.size, before.size);
    // What a refused reservation took of the disk is given back.
    QCOMPARE(FreeBytes(mountPoint), free);
}

void TestSaveSafety::linkUnderTheName_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("typed"); // empty for the proposed name
    QTest::addColumn<QString>("link"); // in the listed folder, leading to "../ailleurs/..."
    QTest::addColumn<QString>("leadsTo"); // in "ailleurs": "cible" holds "PRECIOUS"
    QTest::addColumn<QMessageBox::ButtonRole>("answer"); // to the one box that comes
    QTest::addColumn<QStringList>("seen"); // %1 the folder "ailleurs"
    QTest::addColumn<bool>("written"); // the list is in "cible"
    const auto save = Command(&TPrincipalForm::Image8Click);
    const auto page = Command(&TPrincipalForm::Image2Click);
    const QString saveTitle = " Enregistrer la liste de fichiers ";
    const QString pageTitle = " Exporter la liste de fichiers ";
    const QString dangling = "Le fichier « %2 » est un lien vers « %1/absent », qui n'existe "
                             "pas : rien n'a été enregistré.";
    const QString question
        = "« %2 » est un lien vers « %1/cible ». Voulez-vous remplacer « %1/cible » ?";
    QTest::newRow("Enregistrer, dangling link under the proposed name")
        << save << ""
        << "Photos.txt"
        << "absent" << QMessageBox::AcceptRole
        << QStringList {saveTitle, "LISTORAMA 1.5", dangling.arg("%1", "Photos.txt")} << false;
    QTest::newRow("Exporter, dangling link under the proposed name")
        << page << ""
        << "Photos.html"
        << "absent" << QMessageBox::AcceptRole
        << QStringList {pageTitle, "LISTORAMA 1.5", dangling.arg("%1", "Photos.html")} << false;
    QTest::newRow("Enregistrer, dangling link under the .TXT name written")
        << save << "liste.csv"
        << "liste.TXT"
        << "absent" << QMessageBox::AcceptRole
        << QStringList {saveTitle, "LISTORAMA 1.5", dangling.arg("%1", "liste.TXT")} << false;
    QTest::newRow("Enregistrer, link to a file, Oui")
        << save << ""
        << "Photos.txt"
        << "cible" << QMessageBox::YesRole
        << QStringList {saveTitle, "Confirmation", question.arg("%1", "Photos.txt")} << true;
    QTest::newRow("Enregistrer, link to a file, Non")
        << save << ""
        << "Photos.txt"
        << "cible" << QMessageBox::NoRole
        << QStringList {saveTitle, "Confirmation", question.arg("%1", "Photos.txt")} << false;
    QTest::newRow("Enregistrer, link to a file under the .TXT name written, Oui")
        << save << "liste.csv"
        << "liste.TXT"
        << "cible" << QMessageBox::YesRole
        << QStringList {saveTitle, "Confirmation", question.arg("%1", "liste.TXT")} << true;
    QTest::newRow("Exporter, link to a file, Oui")
        << page << ""
        << "Photos.html"
        << "cible" << QMessageBox::YesRole
        << QStringList {pageTitle, "Confirmation", question.arg("%1", "Photos.html")} << true;
    QTest::newRow("Exporter, link to a file, Non")
        << page << ""
        << "Photos.html"
        << "cible" << QMessageBox::NoRole
        << QStringList {pageTitle, "Confirmation", question.arg("%1", "Photos.html")} << false;
}

void TestSaveSafety::linkUnderTheName()
{
    QFETCH(Command, command);
    QFETCH(QString, typed);
    QFETCH(QString, link);
    QFETCH(QString, leadsTo);
    QFETCH(QMessageBox::ButtonRole, answer);
    QFETCH(QStringList, seen);
    QFETCH(bool, written);
    const QString listed = makeFolder("Photos");
    const QString elsewhere = makeFolder("ailleurs");
    QVERIFY(WriteAll(elsewhere + "/cible", Precious));
    QVERIFY(Link("../ailleurs/" + leadsTo, listed + "/" + link));
    m_form->EditREPERTOIRE->setText(listed);
    AddRows(*m_form->ListView1->Items(), TwoFiles);
    const FileState linkBefore = StateOf(listed + "/" + link);

    ModalAnswers answers({TypeAndSave(typed), Press(answer)});
    // As a click runs it: what the command throws goes to the error box.
    RunHandler([&] { (m_form.get()->*command)(); });
    QVERIFY(answers.allGiven());
    for (QString &text : seen)
        text = text.arg(elsewhere);
    QCOMPARE(answers.seen, seen);
    // The link stays as it was; nothing is made beside it or where a dangling one leads.
    QCOMPARE(StateOf(listed + "/" + link).isLink, true);
    QCOMPARE(StateOf(listed + "/" + link).leadsTo, linkBefore.leadsTo);
    QCOMPARE(RawEntries(QFile::encodeName(listed)), QList<QByteArray> {QFile::encodeName(link)});
    QCOMPARE(Entries(elsewhere), QStringList {"cible"});
    QByteArray expected = Precious;
    if (written && command == Command(&TPrincipalForm::Image2Click)) {
        expected = ListViewHTMLPage(*m_form->ListView1->Items(), m_form->ListView1->objectName());
    } else if (written) {
        m_form->mxListViewExport1->ExportType = xtTXT;
        expected = m_form->mxListViewExport1->BuildText()->join();
    }
    QCOMPARE(ReadAll(elsewhere + "/cible"), expected);
}

void TestSaveSafety::oneQuestionAboutTheFileWritten_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("existing"); // in the listed folder, each holding "PRECIOUS"
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("seen");
    const QString title = " Enregistrer la liste de fichiers ";
    const QString question = "Le fichier « %1 » existe déjà. Voulez-vous le remplacer ?";
    // The dialog asks about the name chosen, in Qt's words, with its own title.
    const auto dialogQuestion = [&](const QString &name) {
        return QStringList {title, "Le fichier " + name + " existe déjà\nVoulez-vous l'écraser ?"};
    };
    // The .TXT name written is not the one the dialog asked about: the program asks about it.
    QTest::newRow("name chosen exists, the .TXT name written does not")
        << "liste.csv" << QStringList {"liste.csv"} << "liste.TXT"
        << QStringList {title} + dialogQuestion("liste.csv");
    QTest::newRow("both exist") << "liste.csv" << QStringList {"liste.TXT", "liste.csv"}
                                << "liste.TXT"
                                << QStringList {title} + dialogQuestion("liste.csv")
            + QStringList {"Confirmation", question.arg("liste.TXT")};
    // The dialog has asked about the very file written: nothing more is asked.
    QTest::newRow("proposed name exists") << "" << QStringList {"Photos.txt"} << "Photos.txt"
                                          << QStringList {title} + dialogQuestion("Photos.txt");
}

void TestSaveSafety::oneQuestionAboutTheFileWritten()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, existing);
    QFETCH(QString, written);
    QFETCH(QStringList, seen);
    const QString listed = makeFolder("Photos");
    for (const QString &name : existing)
        QVERIFY(WriteAll(listed + "/" + name, Precious));
    m_form->EditREPERTOIRE->setText(listed);
    AddRows(*m_form->ListView1->Items(), TwoFiles);
    ModalAnswers answers(
        {TypeAndSave(typed), Press(QMessageBox::YesRole), Press(QMessageBox::YesRole)});
    RunHandler([&] { m_form->Image8Click(); });
    QCOMPARE(answers.seen, seen);
    m_form->mxListViewExport1->ExportType = xtTXT;
    QCOMPARE(ReadAll(listed + "/" + written), m_form->mxListViewExport1->BuildText()->join());
    for (const QString &name : existing) {
        if (name != written)
            QCOMPARE(ReadAll(listed + "/" + name), Precious);
    }
    QStringList files = existing;
    if (!files.contains(written))
        files << written;
    QStringList found = Entries(listed);
    found.sort();
    files.sort();
    QCOMPARE(found, files);
}

void TestSaveSafety::fileChangedBeforeTheAnswer_data()
{
    QTest::addColumn<QString>("change"); // made while the question is shown
    QTest::addColumn<QStringList>("boxes"); // after the question; %1 the proposed file's path
    QTest::addColumn<bool>("written"); // the list is in "cible"
    // The file replaced is the one the question named, whatever the link leads to by then.
    QTest::newRow("link turned to another file") << "link" << QStringList() << true;
    QTest::newRow("file it led to replaced by another")
        << "file"
        << QStringList {"LISTORAMA 1.5",
               "Le fichier « %1 » n'a pas pu être enregistré : le fichier a changé pendant "
               "l'enregistrement."}
        << false;
}

void TestSaveSafety::fileChangedBeforeTheAnswer()
{
    QFETCH(QString, change);
    QFETCH(QStringList, boxes);
    QFETCH(bool, written);
    const QString listed = makeFolder("Photos");
    const QString elsewhere = makeFolder("ailleurs");
    const QString cible = elsewhere + "/cible";
    const QString autre = elsewhere + "/autre";
    QVERIFY(WriteAll(cible, Precious));
    QVERIFY(WriteAll(autre, "AUTRE"));
    const QString proposed = listed + "/Photos.txt";
    QVERIFY(Link(cible, proposed));
    m_form->EditREPERTOIRE->setText(listed);
    AddRows(*m_form->ListView1->Items(), TwoFiles);

    const auto changeThenOui = [&](QWidget *box) {
        if (change == QLatin1String("link")) {
            QVERIFY(QFile::remove(proposed));
            QVERIFY(Link(autre, proposed));
        } else {
            QVERIFY(WriteAll(cible + ".neuf", Precious));
            QVERIFY(QFile::remove(cible));
            QVERIFY(QFile::rename(cible + ".neuf", cible));
        }
        Press(QMessageBox::YesRole)(box);
    };
    ModalAnswers answers({TypeAndSave(""), changeThenOui, Press(QMessageBox::AcceptRole)});
    RunHandler([&] { m_form->Image8Click(); });
    for (QString &text : boxes)
        text = text.arg(proposed);
    QTRY_COMPARE(answers.seen.mid(3), boxes);
    m_form->mxListViewExport1->ExportType = xtTXT;
    QCOMPARE(ReadAll(cible), written ? m_form->mxListViewExport1->BuildText()->join() : Precious);
    QCOMPARE(ReadAll(autre), QByteArray("AUTRE"));
    QCOMPARE(Entries(elsewhere), (QStringList {"autre", "cible"}));
}

void TestSaveSafety::dialogFolder_data()
{
    // %1 in a path stands for the test's folder.
    QTest::addColumn<Command>("command");
    QTest::addColumn<QByteArray>("listed"); // the folder listed, as the file system spells it
    QTest::addColumn<bool>("listedExists");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("saved"); // empty: the dialog is cancelled
    // Its name reads "caf\uFFFD", which spells another folder, planted beside it.
    const auto save = Command(&TPrincipalForm::Image8Click);
    QTest::newRow("Exporter, folder whose name is no UTF-8")
        << Command(&TPrincipalForm::Image2Click) << QByteArray("%1/caf\xe9") << true << "%1/maison"
        << "%1/maison"
        << "%1/maison/caf\uFFFD.html";
    QTest::newRow("Enregistrer, folder whose name is no UTF-8")
        << save << QByteArray("%1/caf\xe9") << true << "%1/maison"
        << "%1/maison"
        << "%1/maison/caf\uFFFD.txt";
    QTest::newRow("folder gone since it was listed")
        << save << QByteArray("%1/parti") << false << "%1/maison"
        << "%1/maison"
        << "%1/maison/parti.txt";
    // Given a missing folder, Qt stays where it was: in the working folder at first.
    QTest::newRow("virtual node, home folder missing")
        << save << QByteArray("Ordinateur") << false << "%1/maison/absent/sous"
        << "%1/maison"
        << "%1/maison/Ordinateur.txt";
    QTest::newRow("virtual node, home folder not absolute")
        << save << QByteArray("Ordinateur") << false << "travail"
        << "/" << QString();
}

void TestSaveSafety::dialogFolder()
{
    QFETCH(Command, command);
    QFETCH(QByteArray, listed);
    QFETCH(bool, listedExists);
    QFETCH(QString, home);
    QFETCH(QString, opened);
    QFETCH(QString, saved);
    const QByteArray folder = listed.replace("%1", QFile::encodeName(m_dir->path()));
    const QString shown = QFile::decodeName(folder);
    if (listedExists) {
        QVERIFY(mkdir(folder.constData(), 0755) == 0);
        QVERIFY(QDir().mkpath(shown));
    }
    makeFolder("maison");
    // A stray save in the working folder would show up there.
    QVERIFY(QDir::setCurrent(makeFolder("travail")));
    qputenv("HOME", QFile::encodeName(home.arg(m_dir->path())));
    m_form->EditREPERTOIRE->setText(shown);
    AddRows(*m_form->ListView1->Items(), TwoFiles);
    QStringList expected = Entries(m_dir->path());
    saved = saved.arg(m_dir->path());
    if (QFileInfo(saved).path() == m_dir->path())
        expected << QFileInfo(saved).fileName();
    expected.sort();

    QString openedIn;
    ModalAnswers answers({[&](QWidget *window) {
        openedIn = qobject_cast<TSaveDialog *>(window)->directory();
        (saved.isEmpty() ? Cancel() : TypeAndSave(QString()))(window);
    }});
    (m_form.get()->*command)();
    QVERIFY(answers.allGiven());
    QCOMPARE(openedIn, opened.arg(m_dir->path()));
    QStringList top = Entries(m_dir->path());
    top.sort();
    QCOMPARE(top, expected);
    QCOMPARE(Entries(path("travail")), QStringList());
    if (listedExists) {
        QCOMPARE(RawEntries(folder), QList<QByteArray>());
        QCOMPARE(Entries(shown), QStringList());
    }
    m_form->mxListViewExport1->ExportType = xtTXT;
    if (saved.endsWith(QLatin1String(".html")))
        QCOMPARE(ReadAll(saved),
            ListViewHTMLPage(*m_form->ListView1->Items(), m_form->ListView1->objectName()));
    else if (!saved.isEmpty())
        QCOMPARE(ReadAll(saved), m_form->mxListViewExport1->BuildText()->join());
}

void TestSaveSafety::namesShownByTheDisplayRule_data()
{
    // In the folder "%1" of a crafted name: what stands there, the name the save is given, the
    // answer to the one box that comes and what it shows, %1 the folder shown by the rule.
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QMessageBox::ButtonRole>("answer");
    QTest::addColumn<QStringList>("seen");
    // It would read backwards from its override on, and over three lines.
    const QString shown = QStringLiteral("rapport?TXT.exe?ligne2?ligne3");
    const QString error = QStringLiteral("LISTORAMA 1.5");
    QTest::newRow("the replace question")
        << "file"
        << "%2.csv" << QMessageBox::NoRole
        << QStringList {"Confirmation",
               "Le fichier « " + shown + ".TXT » existe déjà. Voulez-vous le remplacer ?"};
    QTest::newRow("the link question")
        << "link"
        << "%2.txt" << QMessageBox::NoRole
        << QStringList {"Confirmation",
               "« " + shown + ".txt » est un lien vers « %1/cible " + shown
                   + " ». Voulez-vous remplacer « %1/cible " + shown + " » ?"};
    QTest::newRow("the dangling link's box")
        << "dangling link"
        << "%2.txt" << QMessageBox::AcceptRole
        << QStringList {error,
               "Le fichier « " + shown + ".txt » est un lien vers « %1/absent " + shown
                   + " », qui n'existe pas : rien n'a été enregistré."};
    QTest::newRow("the box of what is no regular file")
        << "folder"
        << "%2.txt" << QMessageBox::AcceptRole
        << QStringList {error,
               "« " + shown + ".txt » n'est pas un fichier ordinaire : rien n'a été enregistré."};
    QTest::newRow("the failed save's box")
        << ""
        << "absent/%2.txt" << QMessageBox::AcceptRole
        << QStringList {error,
               "Le fichier « %1/absent/" + shown
                   + ".txt » n'a pas pu être enregistré : le dossier n'existe pas."};
}

void TestSaveSafety::namesShownByTheDisplayRule()
{
    QFETCH(QString, shape);
    QFETCH(QString, chosen);
    QFETCH(QMessageBox::ButtonRole, answer);
    QFETCH(QStringList, seen);
    const QString crafted = QStringLiteral("rapport\u202eTXT.exe\u2028ligne2\nligne3");
    const QString folder = makeFolder(crafted);
    const QString shownFolder = path(QStringLiteral("rapport?TXT.exe?ligne2?ligne3"));
    const QString named = folder + "/" + crafted + ".txt";
    if (shape == QLatin1String("file"))
        QVERIFY(WriteAll(folder + "/" + crafted + ".TXT", Precious));
    else if (shape == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(named));
    if (shape == QLatin1String("link")) {
        QVERIFY(WriteAll(folder + "/cible " + crafted, Precious));
        QVERIFY(Link(folder + "/cible " + crafted, named));
    } else if (shape == QLatin1String("dangling link")) {
        QVERIFY(Link(folder + "/absent " + crafted, named));
    }
    const QStringList entries = Entries(folder);
    AddRows(*m_form->ListView1->Items(), TwoFiles);
    m_form->mxListViewExport1->FileName = folder + "/" + chosen.arg(crafted);
    m_form->mxListViewExport1->ExportType = xtTXT;

    ModalAnswers answers({Press(answer)});
    RunHandler([&] { m_form->mxListViewExport1->Execute(); });
    QVERIFY(answers.allGiven());
    for (QString &text : seen)
        text.replace(QLatin1String("%1"), shownFolder);
    QCOMPARE(answers.seen, seen);
    QCOMPARE(Entries(folder), entries);
}

QTEST_MAIN(TestSaveSafety)
#include "tst_savesafety.moc"
