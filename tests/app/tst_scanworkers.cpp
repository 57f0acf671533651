// The listing's work off the interface thread: what the user sees while workers still run
// (the rows so far, in order), a window closed or a second listing started meanwhile, a
// folder that changes under the workers, entries gone before their details are asked, and
// the error box for what could not be read (as an unprivileged child where root would read
// everything).

#include "folderscan.h"
#include "listingtexts.h"
#include "listtesting.h"
#include "modalanswers.h"
#include "slowmount.h"
#include "startup.h"
#include "t_estatusbar.h"
#include "tfiletypes.h"
#include "tfolderreader.h"
#include "tlistview.h"
#include "tprincipalform.h"
#include "tscanjob.h"
#include "tshelltreeview.h"

#include <QCollator>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Enough files that the workers are still at work for several rounds of events.
constexpr int ManyFiles = 40000;

// The FUSE file system of the benchmarks, where it was built.
const QString SlowFsProgram = QStringLiteral(LISTORAMA_SLOWFS_PROGRAM);
// Files of a slow mount: more than the folder is read ahead of the workers.
constexpr int SlowMountFiles = 12000;

const char *const ChildArgument = "--list-unprivileged";

// The folder's first entry in the order the file system gives them.
QString FirstEntry(const QString &folder)
{
    TFolderReader reader(QFile::encodeName(folder));
    const dirent *entry = reader.next();
    return entry ? QFile::decodeName(entry->d_name) : QString();
}

bool InOrder(const QStringList &captions)
{
    const QCollator collator {QLocale()};
    for (int i = 1; i < captions.size(); ++i) {
        if (collator.compare(captions.at(i - 1), captions.at(i)) > 0)
            return false;
    }
    return true;
}

// Runs a job to its end on this thread, as the listing does between its rounds of events;
// answers the rows it made and what it could not read.
std::pair<int, TScanFailures> ListedRows(TScanJob &job)
{
    std::vector<TScanBatch> batches;
    std::vector<int> order;
    int rows = 0;
    while (true) {
        const std::optional<TScanFailures> done = job.handOff().take(batches, order);
        for (const TScanBatch &batch : batches)
            rows += int(batch.rows.size());
        batches.clear();
        if (done)
            return {rows, *done};
        job.tend();
        job.handOff().wait(10);
    }
}

// The unprivileged child: lists the folder through a double click's handler and prints the
// status text, then the error box's text (empty when none came).
int ListAsChild(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    PrepareApplication(application);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TPrincipalForm form;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (!form.ShellTreeView1->selectPath(folder))
        return 3;
    QString box;
    ModalAnswers answer({[&box](QWidget *dialog) {
        box = static_cast<QMessageBox *>(dialog)->text();
        static_cast<QMessageBox *>(dialog)->accept();
    }});
    emit form.ShellTreeView1->dblClick();
    std::printf("%s\n%s\n", qPrintable(form.EStatusBar1->Caption()), qPrintable(box));
    return 0;
}

} // namespace

class TestScanWorkers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readerSeesRowsSoFarInOrder();
    void wholeFolderInOrder();
    void windowClosedWhileWorkersRun();
    void windowClosedOnASlowMount();
    void secondListingWhileWorkersRun();
    void folderChangingMeanwhile();
    void entriesGoneBeforeTheirDetails();
    void failureTexts_data();
    void failureTexts();
    void unreadableAsUnprivileged_data();
    void unreadableAsUnprivileged();

private:
    // Runs the action at the first round of events of the listing where rows have come.
    void onFirstRows(const std::function<void()> &action);
    int closeAtFirstRows(const QString &folder, bool &listed, int &rowsAtClose);

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<TPrincipalForm> m_form;
};

void TestScanWorkers::initTestCase()
{
    PrepareApplication(*qApp);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestScanWorkers::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    // The unprivileged child must reach the folders.
    QVERIFY(chmod(QFile::encodeName(m_work->path()).constData(), 0755) == 0);
    m_form = std::make_unique<TPrincipalForm>();
}

void TestScanWorkers::cleanup()
{
    m_form.reset();
    m_work.reset();
}

void TestScanWorkers::onFirstRows(const std::function<void()> &action)
{
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll, action] {
        if (m_form->ListView1->Items()->count() == 0)
            return;
        poll->deleteLater();
        poll->stop();
        action();
    });
    poll->start(0);
}

// Lists the folder in the shown window and closes it at the first rows, which it counts;
// answers the event loop's exit code, and whether the listing said it ran to its end.
int TestScanWorkers::closeAtFirstRows(const QString &folder, bool &listed, int &rowsAtClose)
{
    m_form->show();
    QTimer::singleShot(0, this, [&] {
        onFirstRows([&] {
            rowsAtClose = m_form->ListView1->Items()->count();
            m_form->close();
        });
        QVERIFY(m_form->ShellTreeView1->selectPath(folder));
        listed = ScanFolder(m_form->ShellTreeView1->FolderPath(), m_form->ListView1);
    });
    return QCoreApplication::exec();
}

void TestScanWorkers::readerSeesRowsSoFarInOrder()
{
    const QString folder = m_work->filePath(QStringLiteral("beaucoup"));
    MakeFiles(folder, ManyFiles);
    QStringList soFar;
    onFirstRows([&] { soFar = Captions(m_form->ListView1); });
    QVERIFY(m_form->ShellTreeView1->selectPath(folder));
    emit m_form->ShellTreeView1->dblClick();
    QVERIFY(!soFar.isEmpty());
    // Read while the workers still ran: the rows so far, not all of them.
    QVERIFY2(soFar.size() < ManyFiles, qPrintable(QString::number(soFar.size())));
    QVERIFY(InOrder(soFar));
    const QStringList all = Captions(m_form->ListView1);
    QCOMPARE(all.size(), ManyFiles);
    QVERIFY(InOrder(all));
    // What the reader saw is part of the whole, each row once.
    QVERIFY(
        QSet<QString>(all.begin(), all.end()).contains(QSet<QString>(soFar.begin(), soFar.end())));
    QCOMPARE(m_form->EStatusBar1->Caption(), StatusText(folder, ManyFiles));
}

// Read by no one meanwhile, the rows take the order the workers merged: each file once, in the
// order the locale gives their names.
void TestScanWorkers::wholeFolderInOrder()
{
    const QString folder = m_work->filePath(QStringLiteral("entier"));
    MakeFiles(folder, ManyFiles);
    QVERIFY(m_form->ShellTreeView1->selectPath(folder));
    emit m_form->ShellTreeView1->dblClick();
    QStringList expected = QDir(folder).entryList(QDir::Files);
    std::sort(expected.begin(), expected.end(), QCollator(QLocale()));
    QCOMPARE(Captions(m_form->ListView1), expected);
}

void TestScanWorkers::windowClosedWhileWorkersRun()
{
    const QString folder = m_work->filePath(QStringLiteral("ferme"));
    MakeFiles(folder, ManyFiles);
    bool listed = true;
    int rowsAtClose = 0;
    QCOMPARE(closeAtFirstRows(folder, listed, rowsAtClose), 0);
    QVERIFY(!listed);
    QVERIFY(rowsAtClose > 0);
    QVERIFY(!m_form->isVisible());
    // The workers are gone with the listing: the window goes without waiting for them.
    m_form.reset();
}

// On a share the folder is read far ahead of the workers, who wait for each entry's details:
// the window closed at the first rows ends the reading too.
void TestScanWorkers::windowClosedOnASlowMount()
{
    const QString source = m_work->filePath(QStringLiteral("source"));
    MakeFiles(source, SlowMountFiles);
    const QString mount = m_work->filePath(QStringLiteral("montage"));
    QVERIFY(QDir().mkpath(mount));
    const SlowMount slow(SlowFsProgram, source, mount);
    if (!slow.failure().isEmpty())
        QSKIP(qPrintable(slow.failure()));
    bool listed = true;
    int rowsAtClose = 0;
    QCOMPARE(closeAtFirstRows(mount, listed, rowsAtClose), 0);
    QVERIFY(!listed);
    QVERIFY(rowsAtClose > 0);
    QVERIFY(rowsAtClose < SlowMountFiles);
    m_form.reset();
}

void TestScanWorkers::secondListingWhileWorkersRun()
{
    const QString first = m_work->filePath(QStringLiteral("premier"));
    const QString second = m_work->filePath(QStringLiteral("second"));
    MakeFiles(first, ManyFiles);
    MakeFiles(second, 3, QStringLiteral("s"));
    onFirstRows([&] {
        QVERIFY(m_form->ShellTreeView1->selectPath(second));
        emit m_form->ShellTreeView1->dblClick();
    });
    QVERIFY(m_form->ShellTreeView1->selectPath(first));
    emit m_form->ShellTreeView1->dblClick();
    QCOMPARE(
        Captions(m_form->ListView1), QStringList({"s000000.txt", "s000001.txt", "s000002.txt"}));
    QCOMPARE(m_form->EStatusBar1->Caption(), StatusText(second, 3));
    QCOMPARE(m_form->EditREPERTOIRE->text(), second);
}

void TestScanWorkers::folderChangingMeanwhile()
{
    const QString folder = m_work->filePath(QStringLiteral("mouvant"));
    MakeFiles(folder, ManyFiles);
    // While the workers read, half the files go and others come.
    onFirstRows([&] {
        for (int i = 0; i < ManyFiles; i += 2)
            QFile::remove(folder
                + QStringLiteral("/f%1.txt")
                      .arg(QString::number(i).rightJustified(6, QLatin1Char('0'))));
        MakeFiles(folder, 500, QStringLiteral("nouveau"));
    });
    QVERIFY(m_form->ShellTreeView1->selectPath(folder));
    emit m_form->ShellTreeView1->dblClick();
    const QStringList rows = Captions(m_form->ListView1);
    QVERIFY(InOrder(rows));
    QCOMPARE(QSet<QString>(rows.begin(), rows.end()).size(), rows.size());
    QVERIFY(rows.size() >= ManyFiles / 2);
    QVERIFY(rows.size() <= ManyFiles + 500);
    QCOMPARE(m_form->EStatusBar1->Caption(), StatusText(folder, int(rows.size())));
}

void TestScanWorkers::entriesGoneBeforeTheirDetails()
{
    // The folder's entries are read ahead of their details: those gone in between are
    // neither listed nor counted as unreadable.
    const QString folder = m_work->filePath(QStringLiteral("partis"));
    MakeFiles(folder, 50);
    auto reader = std::make_unique<TFolderReader>(QFile::encodeName(folder));
    QVERIFY(reader->next());
    QVERIFY(QDir(folder).removeRecursively());
    TFileTypes types;
    TScanJob job(std::move(reader), QFile::encodeName(folder), false, types);
    const auto [rows, failures] = ListedRows(job);
    QCOMPARE(rows, 0);
    QCOMPARE(failures.unreadable, 0);
    QCOMPARE(failures.error, 0);
}

void TestScanWorkers::failureTexts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cause");
    QTest::newRow("through a regular file")
        << QStringLiteral("fichier/dossier") << "un élément du chemin n'est pas un dossier";
    QTest::newRow("missing") << QStringLiteral("absent") << "le dossier n'existe pas";
    QTest::newRow("a regular file")
        << QStringLiteral("fichier") << "un élément du chemin n'est pas un dossier";
}

void TestScanWorkers::failureTexts()
{
    QFETCH(QString, path);
    QFETCH(QString, cause);
    QFile file(m_work->filePath(QStringLiteral("fichier")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = m_work->filePath(path);
    TScanFailures failures;
    QVERIFY(ScanFolder(QFile::encodeName(folder), m_form->ListView1, &failures));
    QCOMPARE(failures.unreadable, 0);
    QCOMPARE(ScanFailureText(folder, failures),
        QStringLiteral("Le dossier « %1 » n'a pas pu être lu : %2").arg(folder, cause));
}

void TestScanWorkers::unreadableAsUnprivileged_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("box");
    QTest::newRow("no read permission")
        << 0 << "Le dossier « %1 » n'a pas pu être lu : permission refusée.";
    QTest::newRow("no search permission")
        << 0444
        << "3 fichier(s) du dossier « %1 » n'ont pas pu être lus (le premier : « %2 ») : "
           "permission refusée.";
    QTest::newRow("readable, no box") << 0755 << "";
}

void TestScanWorkers::unreadableAsUnprivileged()
{
    QFETCH(int, mode);
    QFETCH(QString, box);
    if (geteuid() != 0)
        QSKIP("needs root, to run the listing as another user");
    const QString folder = m_work->filePath(QStringLiteral("ferme"));
    MakeFiles(folder, 3);
    QVERIFY(chmod(QFile::encodeName(folder).constData(), mode_t(mode)) == 0);
    QProcess child;
    child.start(QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
            QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
            QString::fromLatin1(ChildArgument), folder});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines
        = QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    QVERIFY(lines.size() >= 2);
    const int files = mode == 0755 ? 3 : 0;
    QCOMPARE(lines.at(0), StatusText(folder, files));
    QString said = box;
    if (box.contains(QLatin1String("%2")))
        said = box.arg(folder, FirstEntry(folder));
    else if (!box.isEmpty())
        said = box.arg(folder);
    QCOMPARE(lines.at(1), said);
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], ChildArgument) == 0)
        return ListAsChild(argc, argv);
    QApplication application(argc, argv);
    TestScanWorkers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scanworkers.moc"
