// The lists without a window: the real program's --text, --html, --csv, --json and --markdown
// give the very bytes that the window's Enregistrer and Exporter write for the same folder, its
// exit statuses and standard error say what happened, and the window lists a folder given from
// outside as a double click would.

#include "expectedoutputs.h"
#include "exporttesting.h"
#include "filelistoutputs.h"
#include "modalanswers.h"
#include "savecontent.h"
#include "startup.h"
#include "t_estatusbar.h"
#include "tcommandline.h"
#include "texportformat.h"
#include "tfiltreform.h"
#include "tlistview.h"
#include "tprincipalform.h"
#include "tshelltreeview.h"

#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

namespace {

// The first file of the folder in the order the system reads it, as the listing meets it.
QString FirstFileRead(const QByteArray &folder)
{
    // A folder that cannot be opened gives a null stream: the loop ends at once, closedir is
    // skipped and the result is a null string, as it also is for a folder without files.
    DIR *stream = opendir(folder.constData());
    QString first;
    // The order is readdir's own, neither sorted nor the order of creation, so it must be read
    // from the very folder the program listed. The entries "." and ".." have type DT_DIR and are
    // passed over with the subfolders.
    while (const dirent *entry = stream ? readdir(stream) : nullptr) {
        if (entry->d_type != DT_DIR) {
            first = QFile::decodeName(entry->d_name);
            break;
        }
    }
    if (stream)
        closedir(stream);
    return first;
}

const QString Program = QStringLiteral(LISTORAMA_PROGRAM);
const QString TryHelp = QStringLiteral("Essayez « listorama --help » pour plus d'informations.\n");

struct Ran
{
    // Stays at -1 when the program did not start, ran past its time or was ended by a signal. A
    // real exit code lies between 0 and 255, so a comparison with an expected status then fails.
    int status = -1;
    QByteArray out;
    QString error;
};

// The program run as a script runs it: no display at all, whatever the test's own session has.
Ran RunProgram(const QStringList &arguments, const QString &workingFolder = QString())
{
    QProcess process;
    // A copy of the environment as it stands now, so the TZ put by initTestCase and the
    // XDG_CONFIG_HOME put by init reach the program too.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    // An empty name leaves the program in the test's own current folder. Tests that pass a
    // relative folder or output name give the temporary folder here.
    process.setWorkingDirectory(workingFolder);
    process.start(Program, arguments);
    Ran run;
    // The outputs are read after the process has ended, so they are whole. On the early return
    // they stay empty and the status stays -1.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    // Standard output is kept as raw bytes because the lists are compared byte for byte; only the
    // messages are decoded.
    run.out = process.readAllStandardOutput();
    run.error = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The program's --text of a folder given as its raw bytes, which a QString would not carry: the
// shell's printf makes them from octal escapes.
QByteArray TextOfRawFolder(const QByteArray &folder)
{
    QByteArray escaped;
    // Each byte becomes a backslash and three octal digits: 0xE9 is 233, giving \351, and a slash
    // is 47, giving \057. The cast to uchar keeps bytes above 127 from being negative, and the
    // padding keeps a following digit from being taken into the escape.
    for (const char byte : folder)
        escaped += '\\' + QByteArray::number(uchar(byte), 8).rightJustified(3, '0');
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    shell.setProcessEnvironment(environment);
    // After -c and the script, bash takes the next arguments as $0 and $1: the program and the
    // escaped path, which is plain ASCII by now. With exec the program replaces the shell, so the
    // exit code and the output read below are its own.
    shell.start(QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --text \"$(printf \"$1\")\""), Program,
            QString::fromLatin1(escaped)});
    // The text returned on failure is no possible list, so the caller's comparison fails instead
    // of matching an empty output.
    return shell.waitForFinished(60000) && shell.exitCode() == 0 ? shell.readAllStandardOutput()
                                                                 : QByteArray("(failed)");
}

QString Said(const QString &line)
{
    // arg does not look again into the text it inserts, so a %1 inside the line survives. The data
    // rows rely on this: they pass messages that still hold %1 or %2, filled in once the temporary
    // folder is known.
    return QStringLiteral("listorama : %1\n").arg(line);
}

bool MakeFile(const QByteArray &path, qint64 size, qint64 time)
{
    // The path goes to the system as raw bytes, which lets the fixtures hold names that are not
    // UTF-8.
    const int descriptor = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    // ftruncate gives the file its length without writing any content, so large sizes cost
    // nothing. It must come before futimens, because changing the length sets the modification
    // time to now.
    const bool written = ftruncate(descriptor, size) == 0;
    const timespec times[2] = {{time_t(time), 0}, {time_t(time), 0}};
    const bool dated = futimens(descriptor, times) == 0;
    close(descriptor);
    return written && dated;
}

// The folders the export tests list, made under the folder: what each holds is its row's name.
bool MakeFixture(const QString &fixture, const QByteArray &folder)
{
    // Fails if the folder already exists, so a test can call this once per path in its fresh
    // temporary folder.
    if (mkdir(folder.constData(), 0755) != 0)
        return false;
    const qint64 march2011 = 1300195328; // 15/03/2011 14:22:08 in Paris
    // A fixture name that matches no branch leaves this list empty, which is how "an empty folder"
    // is made. Among the names, "a\xe2\x80\x8b" is cut from "b.txt" because b is a hexadecimal
    // digit and would be read into the escape. In the two thousand names, 7919 shares no factor
    // with 2000, so i * 7919 % 2000 takes each value from 0 to 1999 once, out of order: i = 1
    // gives f1919.dat.
    QList<std::pair<QByteArray, qint64>> files;
    if (fixture == QLatin1String("names with accents and markup"))
        files = {{"alpha.qqq", 2560}, {"beta", 0}, {"élan & <co>.qqq", 1536}, {"Zèbre.txt", 10}};
    else if (fixture == QLatin1String("blanks and a byte that is not UTF-8"))
        files = {{"mes notes.txt", 99}, {"caf\xe9.txt", 1024}, {"  deux blancs", 5}};
    else if (fixture == QLatin1String("hidden files and a subfolder"))
        files = {{".cache", 1}, {".profile", 700}, {"visible.pdf", 4000}};
    else if (fixture == QLatin1String("wide and zero-width characters"))
        files = {{"日本語.txt", 3},
            {"a\xe2\x80\x8b"
             "b.txt",
                3},
            {"photo\xe2\x80\xae"
             "gpj.exe",
                9}};
    else if (fixture == QLatin1String("two thousand files"))
        for (int i = 0; i < 2000; ++i)
            files.append({"f" + QByteArray::number(i * 7919 % 2000) + ".dat", i});
    else if (fixture == QLatin1String("a tree of folders"))
        files = {{"racine.txt", 100}, {"b/c/d/profond.txt", 3000}, {"a/z.qqq", 1},
            {"a/ligne\nsuite/f.txt", 2},
            {"b/a\xe2\x80\x8f"
             "b/r.txt",
                2048},
            {"b/x.qqq", 5}, {"Été/x.qqq", 7}, {"a/Zèbre.txt", 9}};
    for (const auto &[name, size] : std::as_const(files)) {
        // Makes the parent folders one level at a time: b, then b/c, then b/c/d for
        // "b/c/d/profond.txt". The result of mkdir is not looked at because several files share a
        // parent that then already exists; a parent that is really missing makes MakeFile fail
        // below.
        for (qsizetype slash = name.indexOf('/'); slash >= 0; slash = name.indexOf('/', slash + 1))
            mkdir((folder + '/' + name.first(slash)).constData(), 0755);
    }
    // This subfolder holds no file, so the loop over the parents above does not make it.
    if (fixture == QLatin1String("hidden files and a subfolder")
        && mkdir((folder + "/sous-dossier").constData(), 0755) != 0)
        return false;
    // Each file is dated one day, one minute and one second (86461 seconds) after the one before,
    // so a date in a list tells which file of the fixture its row belongs to.
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!MakeFile(folder + '/' + files.at(i).first, files.at(i).second, march2011 + i * 86461))
            return false;
    }
    return true;
}

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around each data row, so each row works in
// a temporary folder of its own. The _data methods run before init, while m_dir is still null:
// their rows can therefore hold only relative names or %1 marks, which the tests complete later.
class TestListCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sameBytesAsTheWindow_data();
    void sameBytesAsTheWindow();
    void filteredSameBytesAsTheWindow_data();
    void filteredSameBytesAsTheWindow();
    void treeTextByteForByte();
    void windowListsAFolderFromOutside_data();
    void windowListsAFolderFromOutside();
    void windowRefusesWhatIsNoFolder_data();
    void windowRefusesWhatIsNoFolder();
    void statusesAndTexts_data();
    void statusesAndTexts();
    void outputFile_data();
    void outputFile();
    void outputNameNotUtf8IsRefused();
    void fullDiskKeepsTheOldFile();
    void unreadableAsAnotherUser_data();
    void unreadableAsAnotherUser();
    void closedPipeEndsBySigpipe();

private:
    // Gives the raw bytes that the system calls take. It reads m_dir, so it may be used only
    // between init and cleanup.
    QByteArray path(const QString &name) const { return QFile::encodeName(m_dir->filePath(name)); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestListCommand::initTestCase()
{
    // The program's own locale and zone, as the program takes them from the same environment.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // Makes the C library take up the TZ just put. The rule is spelled out in full, so it does not
    // depend on an installed zone database: CET is one hour ahead of UTC until the last Sunday of
    // March, which is why the fixtures' 13:22:08 UTC reads 14:22:08.
    tzset();
    PrepareLocale();
    // A failure here makes Qt Test give up the whole class, instead of each test failing on a
    // program that cannot be run.
    QVERIFY2(QFileInfo(Program).isExecutable(), qPrintable(Program));
}

void TestListCommand::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The filter's dialog keeps its choice here, never in the user's own settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("config"))));
}

void TestListCommand::cleanup()
{
    // Names that are not UTF-8 are beyond QTemporaryDir's reach.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), m_dir->path()});
    // The folder is already gone by now, so the destructor finds nothing to remove, and m_dir is
    // null until the next init.
    m_dir.reset();
}

void TestListCommand::sameBytesAsTheWindow_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("subfolders"); // -R, and the window's listing with the subfolders
    // In these rows the label is also the fixture's name given to MakeFixture, so the two must
    // stay spelled alike.
    for (const char *fixture : {"names with accents and markup",
             "blanks and a byte that is not UTF-8", "hidden files and a subfolder",
             "wide and zero-width characters", "two thousand files", "an empty folder"})
        QTest::newRow(fixture) << QString::fromUtf8(fixture) << false;
    QTest::newRow("a tree of folders, -R") << "a tree of folders" << true;
    QTest::newRow("an empty subfolder, -R") << "hidden files and a subfolder" << true;
}

void TestListCommand::sameBytesAsTheWindow()
{
    QFETCH(QString, fixture);
    QFETCH(bool, subfolders);
    const QByteArray folder = path(QStringLiteral("dossier"));
    QVERIFY(MakeFixture(fixture, folder));

    TPrincipalForm form;
    form.OpenFolder(folder, {subfolders, {}});
    // Saved beside the listed folder, not in it: a file added to "dossier" would turn up in the
    // program's list and no longer in the window's.
    const QString savedText = m_dir->filePath(QStringLiteral("fenetre.TXT"));
    form.mxListViewExport1->FileName = savedText;
    form.mxListViewExport1->ExportType = xtTXT;
    form.mxListViewExport1->Execute();
    const QByteArray windowText = ReadAll(savedText);
    // Makes sure that the reference is a real list with its captions, so that two empty outputs
    // cannot pass for equal ones.
    QVERIFY(windowText.startsWith("Nom "));

    const QString given = QFile::decodeName(folder);
    const QStringList recursive = subfolders ? QStringList {QStringLiteral("-R")} : QStringList();
    // Here -R comes after the folder, while the export runs below put it before the format, so
    // options are tried on both sides of the folder.
    const Ran text = RunProgram(QStringList {QStringLiteral("--text"), given} + recursive);
    // The message is compared before the status, so a failing run shows what the program said and
    // not just a number.
    QCOMPARE(text.error, QString());
    QCOMPARE(text.status, 0);
    QCOMPARE(text.out, windowText);
    // Exporter's formats, as its dialog's types write them.
    const std::pair<TExportFormat, const char *> exports[]
        = {{TExportFormat::Html, "--html"}, {TExportFormat::Csv, "--csv"},
            {TExportFormat::Json, "--json"}, {TExportFormat::Markdown, "--markdown"}};
    for (const auto &[format, option] : exports) {
        const QString saved = m_dir->filePath(QStringLiteral("fenetre"));
        // The same producer and arguments serve each format, taken from the window's rows and its
        // folder field. The file "fenetre" is written anew at each turn and read back before the
        // next one.
        SaveContent(saved,
            ExportProducer(format, *form.ListView1->Items(), form.ListView1->objectName(),
                form.EditREPERTOIRE->text()));
        const Ran exported
            = RunProgram(recursive + QStringList {QString::fromLatin1(option), given});
        QCOMPARE(exported.error, QString());
        QCOMPARE(exported.status, 0);
        QVERIFY2(exported.out == ReadAll(saved), option);
    }
    // And into a file, named as given: no extension is put on it.
    const Ran saved = RunProgram(
        QStringList {QStringLiteral("--text"), QStringLiteral("-o"), QStringLiteral("liste"), given}
            + recursive,
        m_dir->path());
    QCOMPARE(saved.status, 0);
    // With -o nothing may go to standard output as well. The name "liste" is relative, so the file
    // is looked for in the temporary folder given as the working folder.
    QCOMPARE(saved.out, QByteArray());
    QCOMPARE(ReadAll(m_dir->filePath(QStringLiteral("liste"))), windowText);
}

void TestListCommand::filteredSameBytesAsTheWindow_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<int>("rows");
    // The capital pattern finds "alpha.qqq" and "élan & <co>.qqq", so case does not count.
    QTest::newRow("a suffix") << "names with accents and markup"
                              << "*.QQQ" << 2;
    // The blanks around each pattern must be dropped and È must match è: the rows are "Zèbre.txt"
    // and "beta".
    QTest::newRow("two patterns, accents in the other case") << "names with accents and markup"
                                                             << " ZÈBRE* ; beta" << 2;
    QTest::newRow("none matches") << "names with accents and markup"
                                  << "*.xyz" << 0;
    // The single byte 0xE9 counts as one character for the question mark, although it cannot be
    // decoded.
    QTest::newRow("a byte that is not UTF-8, by a question mark")
        << "blanks and a byte that is not UTF-8"
        << "caf?.txt" << 1;
    // The two rows are ".cache" and ".profile". "sous-dossier" also fits the second pattern, but
    // it is a folder.
    QTest::newRow("hidden names; the subfolder is never a row") << "hidden files and a subfolder"
                                                                << ".*;sous*" << 2;
    QTest::newRow("a reordering character, shown as ?") << "wide and zero-width characters"
                                                        << "photo?gpj.*" << 1;
    // Five digits for the range times ten for the question mark gives f100.dat to f149.dat, so 50
    // rows. A name such as f1000.dat is one character too long.
    QTest::newRow("a range over two thousand files") << "two thousand files"
                                                     << "f1[0-4]?.dat" << 50;
    QTest::newRow("an empty folder") << "an empty folder"
                                     << "*.pdf" << 0;
}

// The tree's "Lister en filtrant…" then Enregistrer and Exporter, against --text and --html
// with --filter on the same folder and patterns.
void TestListCommand::filteredSameBytesAsTheWindow()
{
    QFETCH(QString, fixture);
    QFETCH(QString, patterns);
    QFETCH(int, rows);
    const QByteArray folder = path(QStringLiteral("dossier"));
    QVERIFY(MakeFixture(fixture, folder));

    TPrincipalForm form;
    // The filtered listing is asked of the tree, so the folder must be selected before the signal
    // is emitted.
    QVERIFY(form.ShellTreeView1->selectPath(QFile::decodeName(folder)));
    {
        // The answer must stand ready before the signal, because the dialog waits for one. A
        // window of another kind is accepted too, without patterns, and is then told apart by the
        // titles compared below. accept is called by name, since a plain QWidget does not declare
        // it.
        ModalAnswers answering({[patterns](QWidget *window) {
            auto *dialog = qobject_cast<TFiltreForm *>(window);
            if (dialog)
                dialog->EditNOMS->setText(patterns);
            QMetaObject::invokeMethod(window, "accept");
        }});
        emit form.ShellTreeView1->filteredListingAsked();
        QCOMPARE(answering.seen, QStringList {"Filtrer la liste"});
    }
    // Counted against a fixed number, so that a filter going wrong in the same way in the window
    // and in the program is still noticed.
    QCOMPARE(form.ListView1->Items()->count(), rows);
    const QString savedText = m_dir->filePath(QStringLiteral("fenetre.TXT"));
    form.mxListViewExport1->FileName = savedText;
    form.mxListViewExport1->ExportType = xtTXT;
    form.mxListViewExport1->Execute();
    const QString savedPage = m_dir->filePath(QStringLiteral("fenetre.html"));
    SaveContent(savedPage,
        ExportProducer(TExportFormat::Html, *form.ListView1->Items(), form.ListView1->objectName(),
            form.EditREPERTOIRE->text()));

    const QString given = QFile::decodeName(folder);
    const Ran text
        = RunProgram({QStringLiteral("--text"), QStringLiteral("--filter"), patterns, given});
    QCOMPARE(text.error, QString());
    QCOMPARE(text.status, 0);
    QCOMPARE(text.out, ReadAll(savedText));
    // The filter is given here as one argument with an equals sign and before the format, whereas
    // the text run gives it as two arguments after the format.
    const Ran page
        = RunProgram({QStringLiteral("--filter=") + patterns, QStringLiteral("--html"), given});
    QCOMPARE(page.error, QString());
    QCOMPARE(page.status, 0);
    QCOMPARE(page.out, ReadAll(savedPage));
}

// Folder by folder, depth first, each folder's own files first and its subfolders in the list's
// order; each name after its path from the listed folder, each part shown by the rule of names,
// the widths counting the paths.
void TestListCommand::treeTextByteForByte()
{
    const QByteArray folder = path(QStringLiteral("dossier"));
    QVERIFY(MakeFixture(QStringLiteral("a tree of folders"), folder));
    const Ran text
        = RunProgram({QStringLiteral("-R"), QStringLiteral("--text"), QFile::decodeName(folder)});
    QCOMPARE(text.error, QString());
    QCOMPARE(text.status, 0);
    // The line break and the right-to-left mark in folder names each show as one question mark.
    // Sizes are rounded up to whole Ko: 100 bytes give 1, 2048 give 2 and 3000 give 3. Seconds
    // appear as even numbers, rounded down: "b/c/d/profond.txt" is the fixture's second file,
    // dated 14:23:09, and shows 14:23:08. In "a", "Zèbre.txt" comes before "ligne?suite/f.txt"
    // because a folder's own files precede its subfolders.
    QCOMPARE(text.out,
        Lines({"Nom                 Taille Type                Date de modification", Dashes(64),
            "racine.txt          1 Ko document texte brut 15/03/2011 14:22:08",
            "a/z.qqq             1 Ko Fichier QQQ         17/03/2011 14:24:10",
            "a/Zèbre.txt         1 Ko document texte brut 22/03/2011 14:29:14",
            "a/ligne?suite/f.txt 1 Ko document texte brut 18/03/2011 14:25:10",
            "b/x.qqq             1 Ko Fichier QQQ         20/03/2011 14:27:12",
            "b/a?b/r.txt         2 Ko document texte brut 19/03/2011 14:26:12",
            "b/c/d/profond.txt   3 Ko document texte brut 16/03/2011 14:23:08",
            "Été/x.qqq           1 Ko Fichier QQQ         21/03/2011 14:28:14", Dashes(64)}));
}

void TestListCommand::windowListsAFolderFromOutside_data()
{
    QTest::addColumn<QByteArray>("name"); // the folder made in the temporary folder
    QTest::addColumn<QString>("form"); // how it is given: "path", "relative" or "uri"
    QTest::addColumn<bool>("shown"); // whether the tree shows it, or only its parent

    // The two lone 0xE9 bytes are not valid UTF-8, and a QString would lose them; this is why the
    // column holds a QByteArray.
    const QByteArray odd = "dossier à blancs \xe9t\xe9";
    QTest::newRow("blanks, accents and a byte not UTF-8, as a path") << odd << "path" << true;
    QTest::newRow("the same as a relative path") << odd << "relative" << true;
    QTest::newRow("the same as a URI") << odd << "uri" << true;
    QTest::newRow("a hidden folder: the tree selects its parent")
        << QByteArray(".cache") << "path" << false;
}

void TestListCommand::windowListsAFolderFromOutside()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, form);
    QFETCH(bool, shown);
    const QByteArray parent = QFile::encodeName(m_dir->path());
    const QByteArray folder = parent + '/' + name;
    QVERIFY(MakeFixture(QStringLiteral("names with accents and markup"), folder));
    QByteArray given = folder;
    if (form == QLatin1String("relative")) {
        // The relative name is resolved against the test's own current folder, since the window
        // lives in this process.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        given = name;
    } else if (form == QLatin1String("uri")) {
        // Slashes are left as they are and other special bytes are encoded one by one: a blank
        // becomes %20, à becomes %C3%A0 and the lone byte becomes %E9, so the URI still carries
        // the exact name.
        given = "file://" + folder.toPercentEncoding("/");
    }

    TPrincipalForm window;
    window.OpenFolder(given);
    // Done before the comparisons, because a failing one returns from the method and would leave
    // the process inside a folder that cleanup removes.
    QDir::setCurrent(QStringLiteral("/"));
    const QString text = QFile::decodeName(folder);
    QCOMPARE(window.EStatusBar1->Caption(), text + QStringLiteral(" 4 fichier(s)"));
    QCOMPARE(window.EditREPERTOIRE->text(), text);
    QCOMPARE(window.ListView1->Items()->count(), 4);
    // The tree's path is compared as bytes, so the bytes that are not UTF-8 must have survived.
    // For the hidden folder only the tree falls back to the parent; the status bar and the folder
    // field above still name the folder itself.
    QCOMPARE(window.ShellTreeView1->FolderPath(), shown ? folder : parent);
    // And the .TXT saved then is the command's, byte for byte.
    const QString saved = m_dir->filePath(QStringLiteral("liste.txt"));
    window.mxListViewExport1->FileName = saved;
    window.mxListViewExport1->ExportType = xtTXT;
    window.mxListViewExport1->Execute();
    // RunProgram would not do here: its arguments are QStrings, which cannot carry this folder's
    // name.
    QCOMPARE(ReadAll(saved), TextOfRawFolder(folder));
}

void TestListCommand::windowRefusesWhatIsNoFolder_data()
{
    QTest::addColumn<QByteArray>("given");
    // The exception's text, without a closing full stop; the command's message for the same
    // folder, in statusesAndTexts_data, ends with one.
    QTest::addColumn<QString>("box");

    QTest::newRow("a missing folder") << QByteArray("/nulle/part")
                                      << "Le dossier « /nulle/part » n'a pas pu être ouvert : "
                                         "le dossier n'existe pas";
    QTest::newRow("a file") << QByteArray("/etc/hostname")
                            << "Le dossier « /etc/hostname » n'a pas pu être ouvert : "
                               "ce n'est pas un dossier";
    QTest::newRow("a path through a file")
        << QByteArray("/etc/hostname/x")
        << "Le dossier « /etc/hostname/x » n'a pas pu être ouvert : un élément du chemin n'est "
           "pas un dossier";
    QTest::newRow("a URI of another host")
        << QByteArray("file://serveur/partage")
        << "Le dossier « file://serveur/partage » n'a pas pu être ouvert : ce n'est pas un "
           "dossier de cet ordinateur";
}

void TestListCommand::windowRefusesWhatIsNoFolder()
{
    QFETCH(QByteArray, given);
    TPrincipalForm window;
    try {
        // QFAIL returns from the method, so the checks after the catch are reached only when the
        // folder was refused.
        window.OpenFolder(given);
        QFAIL("the folder was taken");
    } catch (const std::runtime_error &error) {
        QTEST(QString::fromUtf8(error.what()), "box");
    }
    // The window stays as it started.
    QCOMPARE(window.ListView1->Items()->count(), 0);
    QCOMPARE(window.EditREPERTOIRE->text(), QString());
    QCOMPARE(window.EStatusBar1->Caption(), QString());
}

void TestListCommand::statusesAndTexts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("out");

    QTest::newRow("no folder") << QStringList {"--text"} << 2
                               << Said("il manque le dossier à lister") + TryHelp << QByteArray();
    QTest::newRow("unknown option") << QStringList {"--xml", "/tmp"} << 2
                                    << Said("option inconnue « --xml »") + TryHelp << QByteArray();
    // No format is given, so this command line is one for the window. The message is expected even
    // though RunProgram leaves no display, so the option has to be refused before a window is
    // tried.
    QTest::newRow("unknown option for the window")
        << QStringList {"-Z", "/tmp"} << 2 << Said("option inconnue « -Z »") + TryHelp
        << QByteArray();
    QTest::newRow("an option without its value")
        << QStringList {"--text", "/tmp", "--output"} << 2
        << Said("l'option « --output » demande une valeur") + TryHelp << QByteArray();
    QTest::newRow("two folders") << QStringList {"--html", "/tmp",
        "/usr"} << 2 << Said("un seul dossier peut être listé, pas « /tmp » et « /usr »") + TryHelp
                                 << QByteArray();
    // Both options are named as typed and in the order given; the next row likewise says « -o »
    // and not its long form.
    QTest::newRow("two formats") << QStringList {"--html", "--print", "/tmp"} << 2
                                 << Said("options incompatibles « --html » et « --print »")
            + TryHelp << QByteArray();
    QTest::newRow("-o with --print")
        << QStringList {"--print", "-o", "x.pdf", "/tmp"} << 2
        << Said("options incompatibles « --print » et « -o »") + TryHelp << QByteArray();
    QTest::newRow("an unknown printer")
        << QStringList {"--print", "--printer", "Nulle-Part", "/tmp"} << 2
        << Said("l'imprimante « Nulle-Part » n'existe pas") + TryHelp << QByteArray();
    // A folder that cannot be opened also ends with status 2, but without the line about --help,
    // which follows faults in the options or arguments themselves.
    QTest::newRow("a missing folder")
        << QStringList {"--text", "/nulle/part"} << 2
        << Said("Le dossier « /nulle/part » n'a pas pu être ouvert : le dossier n'existe pas.")
        << QByteArray();
    QTest::newRow("a file") << QStringList {"--html", "/etc/hostname"} << 2
                            << Said("Le dossier « /etc/hostname » n'a pas pu être ouvert : ce "
                                    "n'est pas un dossier.")
                            << QByteArray();
    QTest::newRow("a URI of another host")
        << QStringList {"--text", "file://serveur/partage"} << 2
        << Said("Le dossier « file://serveur/partage » n'a pas pu être ouvert : ce n'est pas un "
                "dossier de cet ordinateur.")
        << QByteArray();
    // The expected text comes from UsageText itself, so this row checks where the help goes and
    // its status, not its wording.
    QTest::newRow("--help") << QStringList {"--help"} << 0 << QString() << UsageText().toUtf8();
    // --version is enough by itself: the missing folder that --text alone would complain about is
    // not reported.
    QTest::newRow("--version") << QStringList {"--version", "--text"} << 0 << QString()
                               << QByteArray("listorama 1.5\n");
    // An empty folder prints as the window prints it: captions and dash lines.
    QTest::newRow("an empty folder")
        << QStringList {"--text", "vide"} << 0 << QString()
        << Lines({"Nom Taille Type Date de modification", Dashes(3), Dashes(3)});
}

void TestListCommand::statusesAndTexts()
{
    QFETCH(QStringList, arguments);
    // Made for every row, though just the last one lists it. Its relative name works because the
    // program runs in the temporary folder.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("vide")));
    const Ran run = RunProgram(arguments, m_dir->path());
    QTEST(run.error, "error");
    QTEST(run.status, "status");
    QTEST(run.out, "out");
}

void TestListCommand::outputFile_data()
{
    // These words steer outputFile, which compares them and also looks for "link" inside them, so
    // a new row must keep to them.
    QTest::addColumn<QString>("standing"); // what stands under the name: "nothing", "file",
                                           // "link to a file", "dangling link"
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    QTest::newRow("a new file") << "nothing" << 0 << QString();
    QTest::newRow("a plain file is replaced without a question") << "file" << 0 << QString();
    QTest::newRow("a link to a file is refused")
        << "link to a file" << 2
        << Said("« liste.txt » est un lien vers « %1/cible.txt » : rien n'a été enregistré.");
    QTest::newRow("a dangling link is refused")
        << "dangling link" << 2
        << Said("« liste.txt » est un lien vers « %1/cible.txt » : rien n'a été enregistré.");
}

void TestListCommand::outputFile()
{
    QFETCH(QString, standing);
    QFETCH(QString, error);
    const QByteArray folder = path(QStringLiteral("dossier"));
    QVERIFY(MakeFixture(QStringLiteral("names with accents and markup"), folder));
    const QString output = m_dir->filePath(QStringLiteral("liste.txt"));
    const QString target = m_dir->filePath(QStringLiteral("cible.txt"));
    const QByteArray old = "l'ancienne liste\n";
    if (standing == QLatin1String("file"))
        QVERIFY(WriteAll(output, old));
    // Both link rows come through here, before the target exists, which a symbolic link allows.
    // Only "link to a file" then gets a target, so the other link stays dangling.
    if (standing.contains(QLatin1String("link")))
        QVERIFY(QFile::link(target, output));
    if (standing == QLatin1String("link to a file"))
        QVERIFY(WriteAll(target, old));

    const Ran run = RunProgram(
        {QStringLiteral("--text"), QStringLiteral("-o"), output, QFile::decodeName(folder)});
    // arg is called only where there is a %1 to fill, since Qt warns about an argument without a
    // place for it.
    QCOMPARE(run.error, error.contains(QLatin1String("%1")) ? error.arg(m_dir->path()) : error);
    QTEST(run.status, "status");
    QCOMPARE(run.out, QByteArray());
    // The same list sent to standard output serves as the reference for the file.
    const QByteArray listed = RunProgram({QStringLiteral("--text"), QFile::decodeName(folder)}).out;
    if (run.status == 0) {
        QCOMPARE(ReadAll(output), listed);
        return;
    }
    // Refused: the link and what it leads to are as they were.
    QCOMPARE(QFileInfo(output).symLinkTarget(), target);
    // Writing through the dangling link would have created its target, so the target must still be
    // missing in that row.
    QCOMPARE(QFileInfo::exists(target), standing == QLatin1String("link to a file"));
    if (QFileInfo::exists(target))
        QCOMPARE(ReadAll(target), old);
}

void TestListCommand::outputNameNotUtf8IsRefused()
{
    const QByteArray folder = path(QStringLiteral("dossier"));
    QVERIFY(MakeFixture(QStringLiteral("names with accents and markup"), folder));
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    shell.setProcessEnvironment(environment);
    shell.setWorkingDirectory(m_dir->path());
    // printf makes the name from octal 351, the byte 0xE9, which a QProcess argument could not
    // carry. exec makes the exit code read below the program's own.
    shell.start(QStringLiteral("bash"),
        {QStringLiteral("-c"),
            QStringLiteral("exec \"$0\" --text -o \"$(printf 'caf\\351')\" \"$1\""), Program,
            QFile::decodeName(folder)});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()),
        Said(QStringLiteral("Le fichier « caf\uFFFD » n'a pas pu être enregistré : nom de "
                            "fichier invalide.")));
    QCOMPARE(shell.exitCode(), 2);
    // Neither the name given nor the one its text would spell.
    QCOMPARE(Entries(m_dir->path()), QStringList {"dossier"});
}

void TestListCommand::fullDiskKeepsTheOldFile()
{
    if (!IsRoot())
        QSKIP("mounting a small disk needs root");
    const QByteArray folder = path(QStringLiteral("dossier"));
    QVERIFY(MakeFixture(QStringLiteral("two thousand files"), folder));
    const QString disk = m_dir->filePath(QStringLiteral("disque"));
    QVERIFY(QDir().mkdir(disk));
    // The old list takes 1700 bytes and fits on this disk; the new one, with two thousand rows,
    // must not. The object has to live until the files have been compared.
    Mount tmpfs(disk, 64);
    QVERIFY(tmpfs.mounted());
    const QString output = disk + QStringLiteral("/liste.txt");
    const QByteArray old = QByteArray("l'ancienne liste\n").repeated(100);
    QVERIFY(WriteAll(output, old));

    const Ran run = RunProgram(
        {QStringLiteral("--text"), QStringLiteral("--output"), output, QFile::decodeName(folder)});
    QCOMPARE(run.error,
        Said(QStringLiteral("Le fichier « %1 » n'a pas pu être enregistré : plus d'espace libre "
                            "sur le disque.")
                 .arg(output)));
    QCOMPARE(run.status, 2);
    // The old list must be whole, so the new one may not be written over it before it is known to
    // fit. The next check makes sure that no partial file is left beside it.
    QCOMPARE(ReadAll(output), old);
    QCOMPARE(Entries(disk), QStringList {"liste.txt"});
}

void TestListCommand::unreadableAsAnotherUser_data()
{
    // The program runs as neither owner nor group, so the last octal digit decides. With 0300 it
    // may do nothing in the folder. With 0444 it may read the names but not reach the files, so
    // the four names are found and their details are refused.
    QTest::addColumn<int>("mode"); // the listed folder's permissions
    // 2 when the folder itself could not be read and there is no list, 1 when a list was given but
    // something was left out of it.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("listed");
    // With -R, where the mode is that of two subfolders, and the listed folder readable.
    QTest::addColumn<bool>("subfolders");

    QTest::newRow("an unreadable folder")
        << 0300 << 2 << Said("Le dossier « %1 » n'a pas pu être ouvert : permission refusée.")
        << false << false;
    QTest::newRow("entries whose details cannot be read")
        << 0444 << 1
        << Said("4 fichier(s) du dossier « %1 » n'ont pas pu être lus (le premier : « %2 ») : "
                "permission refusée.")
        << true << false;
    QTest::newRow("unreadable subfolders, -R")
        << 0300 << 1 << Said("2 dossier(s) sous « %1 » n'ont pas pu être lus : permission refusée.")
        << true << true;
}

void TestListCommand::unreadableAsAnotherUser()
{
    QFETCH(int, mode);
    QFETCH(QString, error);
    QFETCH(bool, listed);
    QFETCH(bool, subfolders);
    if (!IsRoot() || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("reading as another user needs root and setpriv");
    // A temporary folder is open to its owner alone. The other user needs the right to pass
    // through it, or even a readable "dossier" would be out of reach.
    QVERIFY(QFile::setPermissions(
        m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
    const QByteArray folder = path(QStringLiteral("dossier"));
    QVERIFY(MakeFixture(QStringLiteral("names with accents and markup"), folder));
    if (subfolders) {
        // One closed subfolder lies directly in the folder and one a level deeper, in "b", which
        // stays readable: the expected count of 2 needs both to be met.
        for (const QByteArray &subfolder : {folder + "/fermé", folder + "/b/fermé"}) {
            QVERIFY(QDir().mkpath(QFile::decodeName(subfolder)));
            QVERIFY(MakeFile(subfolder + "/secret.txt", 1, 0));
            // The mode is set by chmod rather than at creation, where the umask could take bits
            // away.
            QVERIFY(chmod(subfolder.constData(), mode_t(mode)) == 0);
        }
    } else {
        QVERIFY(chmod(folder.constData(), mode_t(mode)) == 0);
    }

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    // setpriv changes the user and group, drops the other groups and then becomes the program, so
    // the exit code and the outputs are the program's.
    process.start(QStringLiteral("setpriv"),
        QStringList {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
            QStringLiteral("--clear-groups"), Program, QStringLiteral("--text"),
            QFile::decodeName(folder)}
            + (subfolders ? QStringList {QStringLiteral("-R")} : QStringList()));
    QVERIFY(process.waitForFinished(60000));
    // The test is still root, so FirstFileRead can read the folder whatever its mode. Both values
    // go into one call of arg, which fills %1 and %2 together.
    const QString said = error.contains(QLatin1String("%2"))
        ? error.arg(QFile::decodeName(folder), FirstFileRead(folder))
        : error.arg(QFile::decodeName(folder));
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), said);
    QTEST(process.exitCode(), "status");
    // Entries left out still give the list of what was read: here, the captions alone.
    QCOMPARE(process.readAllStandardOutput().startsWith("Nom "), listed);
}

void TestListCommand::closedPipeEndsBySigpipe()
{
    if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
        QSKIP("bash is needed for the pipe's statuses");
    const QByteArray folder = path(QStringLiteral("dossier"));
    QVERIFY(MakeFixture(QStringLiteral("two thousand files"), folder));
    // More than a pipe holds, so that the program still writes once head has gone.
    for (int i = 0; i < 3000; ++i)
        QVERIFY(MakeFile(folder + "/plus-" + QByteArray::number(i), 1, 0));
    const QString errors = m_dir->filePath(QStringLiteral("erreurs"));
    QProcess shell;
    // head leaves after ten bytes, and the program's next write then meets a pipe without a
    // reader. PIPESTATUS, which bash provides, gives the status of the program, where $? would
    // give head's. Messages go to a file, apart from the echoed status.
    shell.start(QStringLiteral("bash"),
        {QStringLiteral("-c"),
            QStringLiteral("\"$0\" --text \"$1\" 2>\"$2\" | head -c 10 >/dev/null; "
                           "echo \"${PIPESTATUS[0]}\""),
            Program, QFile::decodeName(folder), errors});
    QVERIFY(shell.waitForFinished(60000));
    // A shell reports a process ended by a signal as 128 plus its number: 128 + 13 for SIGPIPE is
    // 141. An ordinary exit with an error status would show as that status instead.
    QCOMPARE(shell.readAllStandardOutput(), QByteArray("141\n"));
    QCOMPARE(ReadAll(errors), QByteArray());
}

// Makes the application object that the forms need before running the tests. The moc file is
// included because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestListCommand)
#include "tst_listcommand.moc"
