// A mount whose server stops answering one entry's lookups, as a dead share does: the listing
// ends without that entry once it has waited long enough and the box counts it; a new listing,
// Effacer and a closed window take effect while the call is still stuck, and the program ends
// through it. Then the scan under the system's limits on threads: they fail to start, and the
// listing goes on with those that did, or on the interface thread.

#include "folderscan.h"
#include "listingtexts.h"
#include "listtesting.h"
#include "modalanswers.h"
#include "slowmount.h"
#include "startup.h"
#include "t_estatusbar.h"
#include "tfolderscanner.h"
#include "tlistview.h"
#include "tlistviewmodel.h"
#include "tprincipalform.h"
#include "tshelltreeview.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString SlowFsProgram = QStringLiteral(LISTORAMA_SLOWFS_PROGRAM);
const char *const QuitArgument = "--quit-while-stuck";
const char *const LimitedArgument = "--list-limited";

// What the listing waits for a stuck call at most, here: far longer than a lookup of the slow
// mount under a loaded machine and a sanitizer, far shorter than the program's five seconds.
constexpr std::chrono::milliseconds StuckAfter {1000};
// Far longer than any test here, so that only a listing that does not wait passes.
constexpr std::chrono::milliseconds NeverGivenUp {3600000};

// Files in more than one of the workers' groups of entries.
constexpr int LimitedFiles = 3000;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

QString FileName(int index)
{
    return QStringLiteral("f%1.txt").arg(
        QString::number(index).rightJustified(6, QLatin1Char('0')));
}

// Runs the action once the file exists, polled from the event loop.
void OnceMade(QObject *owner, const QString &file, const std::function<void()> &action)
{
    auto *poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, owner, [poll, file, action] {
        if (!QFile::exists(file))
            return;
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start(5);
}

// The child that ends the program while a call is stuck: lists the mount in the shown window,
// closes it once the server hangs, and says so as its very last act.
int QuitWhileStuck(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    {
        QApplication application(argc, argv);
        PrepareApplication(application);
        TPrincipalForm form;
        form.show();
        if (!form.ShellTreeView1->selectPath(QString::fromLocal8Bit(argv[2])))
            return 3;
        OnceMade(&form, QString::fromLocal8Bit(argv[3]) + QStringLiteral("/waiting"),
            [&form] { form.close(); });
        emit form.ShellTreeView1->dblClick();
    }
    std::printf("ended\n");
    std::fflush(stdout);
    return 0;
}

// The child that lists under a limit: no more processes (threads) for its user, or that much
// more address space than it has; prints the rows and the files it could not read.
int ListLimited(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    PrepareApplication(application);
    TListViewModel rows;
    const QByteArray limit = argv[2];
    rlimit value {};
    if (limit == "processes") {
        value.rlim_cur = value.rlim_max = 1;
        if (setrlimit(RLIMIT_NPROC, &value) != 0)
            return 4;
    } else {
        // A listing first, whose memory the heap keeps for the next: the limit then leaves room
        // for a few threads' stacks, not for the rows alone.
        if (!ScanFolder(QFile::encodeName(QString::fromLocal8Bit(argv[3])), &rows))
            return 5;
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 4;
        qint64 kilobytes = 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:"))
                kilobytes = line.mid(7).trimmed().split(' ').first().toLongLong();
        }
        value.rlim_cur = value.rlim_max = rlim_t(kilobytes * 1024 + limit.toLongLong() * 1048576);
        if (setrlimit(RLIMIT_AS, &value) != 0)
            return 4;
    }
    TScanFailures failures;
    if (!ScanFolder(QFile::encodeName(QString::fromLocal8Bit(argv[3])), &rows, &failures))
        return 5;
    std::printf("%d %d\n", rows.count(), failures.unreadable);
    return 0;
}

} // namespace

class TestStuckMount : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stuckEntryLeftOut_data();
    void stuckEntryLeftOut();
    void stuckSubfolderLeftOut();
    void commandWhileStuck_data();
    void commandWhileStuck();
    void programEndsWhileStuck();
    void threadsRefused_data();
    void threadsRefused();

private:
    // Serves the source through the slow mount with the entry of that name hanging.
    void mount(const QString &blocked);
    QString control(const QString &file) const
    {
        return m_work->filePath(QStringLiteral("controle/") + file);
    }
    // Lets the hanging calls return, once the test is done.
    void release();

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<SlowMount> m_mount;
    QString m_source;
    QString m_mountPoint;
    std::unique_ptr<TPrincipalForm> m_form;
};

void TestStuckMount::initTestCase()
{
    PrepareApplication(*qApp);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestStuckMount::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    // An unprivileged child must reach the folders.
    QVERIFY(chmod(QFile::encodeName(m_work->path()).constData(), 0755) == 0);
    m_source = m_work->filePath(QStringLiteral("source"));
    m_mountPoint = m_work->filePath(QStringLiteral("montage"));
    QVERIFY(QDir().mkpath(m_mountPoint));
    QVERIFY(QDir().mkpath(m_work->filePath(QStringLiteral("controle"))));
    m_form = std::make_unique<TPrincipalForm>();
}

void TestStuckMount::cleanup()
{
    release();
    m_form.reset();
    m_mount.reset();
    m_work.reset();
}

void TestStuckMount::mount(const QString &blocked)
{
    m_mount = std::make_unique<SlowMount>(SlowFsProgram, m_source, m_mountPoint,
        QStringList {
            QStringLiteral("--block"), blocked, m_work->filePath(QStringLiteral("controle"))});
}

void TestStuckMount::release()
{
    if (!m_work)
        return;
    QFile go(control(QStringLiteral("go")));
    QVERIFY(go.open(QIODevice::WriteOnly));
}

void TestStuckMount::stuckEntryLeftOut_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("blocked");
    QTest::newRow("one of 51, in one worker's entries") << 51 << 25;
    QTest::newRow("the first of 51") << 51 << 0;
    QTest::newRow("one of 1000, among many workers' entries") << 1000 << 700;
}

void TestStuckMount::stuckEntryLeftOut()
{
    QFETCH(int, files);
    QFETCH(int, blocked);
    MakeFiles(m_source, files);
    mount(FileName(blocked));
    if (!m_mount->failure().isEmpty())
        QSKIP(qPrintable(m_mount->failure()));
    TFolderScanner::Of(*m_form->ListView1->Items()).setStuckAfter(StuckAfter);
    QString box;
    ModalAnswers answer({[&box](QWidget *dialog) {
        box = static_cast<QMessageBox *>(dialog)->text();
        static_cast<QMessageBox *>(dialog)->accept();
    }});
    QVERIFY(m_form->ShellTreeView1->selectPath(m_mountPoint));
    emit m_form->ShellTreeView1->dblClick();
    QStringList expected;
    for (int i = 0; i < files; ++i) {
        if (i != blocked)
            expected << FileName(i);
    }
    QCOMPARE(Captions(m_form->ListView1), expected);
    QCOMPARE(m_form->EStatusBar1->Caption(), StatusText(m_mountPoint, files - 1));
    QCOMPARE(box,
        QStringLiteral("1 fichier(s) du dossier « %1 » n'ont pas pu être lus (le premier : « %2 ») "
                       ": le système de fichiers ne répond pas.")
            .arg(m_mountPoint, FileName(blocked)));
}

// A subfolder whose lookup hangs, in a listing with the subfolders: the walk goes on without it,
// and the box counts it once the status text is set.
void TestStuckMount::stuckSubfolderLeftOut()
{
    MakeFiles(m_source, 3);
    MakeFiles(m_source + QStringLiteral("/bloque"), 3, QStringLiteral("b"));
    MakeFiles(m_source + QStringLiteral("/suite"), 2, QStringLiteral("s"));
    mount(QStringLiteral("bloque"));
    if (!m_mount->failure().isEmpty())
        QSKIP(qPrintable(m_mount->failure()));
    TFolderScanner::Of(*m_form->ListView1->Items()).setStuckAfter(StuckAfter);
    QString box;
    QString statusWhenBoxed;
    ModalAnswers answer({[&](QWidget *dialog) {
        box = static_cast<QMessageBox *>(dialog)->text();
        statusWhenBoxed = m_form->EStatusBar1->Caption();
        static_cast<QMessageBox *>(dialog)->accept();
    }});
    QVERIFY(m_form->ShellTreeView1->selectPath(m_mountPoint));
    emit m_form->ShellTreeView1->subfoldersListingAsked();
    QCOMPARE(Captions(m_form->ListView1),
        QStringList(
            {FileName(0), FileName(1), FileName(2), "suite/s000000.txt", "suite/s000001.txt"}));
    const QString status = StatusText(m_mountPoint, 5, {true, {}});
    QCOMPARE(m_form->EStatusBar1->Caption(), status);
    QCOMPARE(statusWhenBoxed, status);
    QCOMPARE(box,
        QStringLiteral("1 dossier(s) sous « %1 » n'ont pas pu être lus : le système de fichiers "
                       "ne répond pas.")
            .arg(m_mountPoint));
}

void TestStuckMount::commandWhileStuck_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("subfolders"); // listed with a subfolder
    QTest::newRow("a new listing") << "listing" << false;
    QTest::newRow("Effacer") << "Effacer" << false;
    QTest::newRow("the window closed") << "close" << false;
    QTest::newRow("a new listing, during a walk") << "listing" << true;
    QTest::newRow("Effacer, during a walk") << "Effacer" << true;
}

// The listing never gives the stuck call up here: the command takes effect while it hangs.
void TestStuckMount::commandWhileStuck()
{
    QFETCH(QString, command);
    QFETCH(bool, subfolders);
    MakeFiles(m_source, 51);
    // Walked into, and never shown in the tree below the mount, whose reading would meet the
    // stuck entry too.
    if (subfolders)
        MakeFiles(m_source + QStringLiteral("/sous"), 3, QStringLiteral("s"));
    mount(FileName(25));
    if (!m_mount->failure().isEmpty())
        QSKIP(qPrintable(m_mount->failure()));
    const QString other = m_work->filePath(QStringLiteral("autre"));
    MakeFiles(other, 3, QStringLiteral("a"));
    TFolderScanner::Of(*m_form->ListView1->Items()).setStuckAfter(NeverGivenUp);
    m_form->show();
    bool listed = true;
    OnceMade(this, control(QStringLiteral("waiting")), [&] {
        if (command == QLatin1String("listing")) {
            QVERIFY(m_form->ShellTreeView1->selectPath(other));
            emit m_form->ShellTreeView1->dblClick();
        } else if (command == QLatin1String("Effacer")) {
            // The list is emptied and the listing stopped at once, the window still open.
            m_form->Image17Click();
            QCOMPARE(m_form->ListView1->Items()->count(), 0);
        } else {
            m_form->close();
        }
    });
    QTimer::singleShot(0, this, [&] {
        QVERIFY(m_form->ShellTreeView1->selectPath(m_mountPoint));
        listed = ScanFolder(
            m_form->ShellTreeView1->FolderPath(), m_form->ListView1, nullptr, {}, {subfolders, {}});
        QCoreApplication::quit();
    });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!listed);
    QVERIFY(!QFile::exists(control(QStringLiteral("gave-up"))));
    if (command == QLatin1String("listing")) {
        QCOMPARE(Captions(m_form->ListView1),
            QStringList({"a000000.txt", "a000001.txt", "a000002.txt"}));
        QCOMPARE(m_form->EStatusBar1->Caption(), StatusText(other, 3));
    } else {
        QCOMPARE(m_form->ListView1->Items()->count(), 0);
    }
    // The window goes, with its list, while the call still hangs.
    m_form.reset();
    QVERIFY(!QFile::exists(control(QStringLiteral("gave-up"))));
}

void TestStuckMount::programEndsWhileStuck()
{
    MakeFiles(m_source, 51);
    mount(FileName(25));
    if (!m_mount->failure().isEmpty())
        QSKIP(qPrintable(m_mount->failure()));
    QProcess child;
    // What the child says on standard error (a sanitizer's report) goes into the test's log.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        {QString::fromLatin1(QuitArgument), m_mountPoint,
            m_work->filePath(QStringLiteral("controle"))});
    QVERIFY(child.waitForStarted());
    // The call hangs for two minutes at most: the child's last line comes well before, or its
    // end waited for the call.
    while (!child.canReadLine() && child.state() == QProcess::Running)
        child.waitForReadyRead(-1);
    QCOMPARE(child.readLine(), QByteArray("ended\n"));
    QVERIFY(!QFile::exists(control(QStringLiteral("gave-up"))));
    // The thread left in the call is the kernel's until the server answers.
    release();
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

void TestStuckMount::threadsRefused_data()
{
    QTest::addColumn<QString>("limit");
    QTest::newRow("no process more (prlimit --nproc)") << "processes";
    // Room for the stacks of about two threads, then of a few, beyond what the program has.
    QTest::newRow("address space for two threads") << "24";
    QTest::newRow("address space for a few threads") << "64";
}

void TestStuckMount::threadsRefused()
{
    QFETCH(QString, limit);
    if (limit != QLatin1String("processes") && Sanitized)
        QSKIP("a sanitizer's shadow memory takes far more address space than any limit here");
    const QString folder = m_work->filePath(QStringLiteral("limite"));
    MakeFiles(folder, LimitedFiles);
    QStringList arguments {QString::fromLatin1(LimitedArgument), limit, folder};
    QString program = QCoreApplication::applicationFilePath();
    // Root ignores the limit on processes: the child runs as an ordinary user.
    if (geteuid() == 0) {
        arguments.prepend(program);
        arguments = QStringList {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                        QStringLiteral("--clear-groups")}
            + arguments;
        program = QStringLiteral("setpriv");
    }
    QProcess child;
    child.start(program, arguments);
    QVERIFY(child.waitForFinished(120000));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, child.readAllStandardError().constData());
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAllStandardOutput(), QByteArray::number(LimitedFiles) + " 0\n");
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], QuitArgument) == 0)
        return QuitWhileStuck(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], LimitedArgument) == 0)
        return ListLimited(argc, argv);
    QApplication application(argc, argv);
    TestStuckMount test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stuckmount.moc"
