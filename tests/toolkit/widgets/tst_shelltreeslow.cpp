#include "hasslowmetadata.h"
#include "slowmount.h"
#include "tshelltreemodel.h"
#include "tshelltreeview.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The FUSE file system of the benchmarks: each lookup and status request waits 200 µs and
// the kernel caches nothing, as on a share over a network. Empty where it was not built.
const QString SlowFsProgram = QStringLiteral(LISTORAMA_SLOWFS_PROGRAM);

// Links to a folder, each costing the tree a status request through the server: enough
// that the server can be stopped in the middle of the reading.
constexpr int SlowLinks = 1000;

// Whether a thread of this process that reads a folder for the tree is still running.
bool ReaderThreadRunning()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "lecture-dossier")
            return true;
    }
    return false;
}

// Whether the reading thread is gone. A joined thread's task may stay listed a moment longer,
// while the kernel ends it.
bool ReaderThreadGone()
{
    return QTest::qWaitFor([] { return !ReaderThreadRunning(); }, 1000);
}

QStringList ChildNames(const QAbstractItemModel *model, const QModelIndex &parent)
{
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row)
        names.append(model->index(row, 0, parent).data().toString());
    return names;
}

// Sends the server SIGCONT if the test has not done so by the deadline, so that a tree that
// reads on the interface thread fails the test instead of hanging it.
class ResumeGuard
{
public:
    explicit ResumeGuard(qint64 server)
        : m_server(server)
        , m_thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_released.wait_for(lock, std::chrono::seconds(20), [this] { return m_done; })) {
                m_fired = true;
                kill(pid_t(m_server), SIGCONT);
            }
        })
    {
        kill(pid_t(m_server), SIGSTOP);
    }
    ~ResumeGuard() { resume(); }
    Q_DISABLE_COPY(ResumeGuard)

    // True when the deadline, not the test, resumed the server.
    bool fired() const { return m_fired; }
    void resume()
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_released.notify_one();
        m_thread.join();
        kill(pid_t(m_server), SIGCONT);
    }

private:
    qint64 m_server;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_done = false;
    std::atomic<bool> m_fired {false};
    std::thread m_thread;
};

} // namespace

class TestShellTreeSlow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void slowMetadataRule_data();
    void slowMetadataRule();
    void fuseMountHasSlowMetadata();
    void subfoldersAppearInLocaleOrder();
    void eventsFlowWhileTheServerIsStopped();
    void nodeForgottenWhileReading();
    void nodeReloadedWhileReading();
    void treeDestroyedWhileReading();

private:
    // The node of a folder of the mount, not yet expanded.
    QModelIndex mountNode(const QString &under);
    TShellTreeModel *model() const { return static_cast<TShellTreeModel *>(m_tree->model()); }
    void makeFolders(const QString &source);

    std::unique_ptr<QTemporaryDir> m_work;
    QString m_mount;
    std::unique_ptr<SlowMount> m_slowMount;
    std::unique_ptr<TShellTreeView> m_tree;
};

void TestShellTreeSlow::makeFolders(const QString &source)
{
    QDir root(source);
    for (const char *folder :
        {"ordre/beta", "ordre/Alpha", "ordre/écrits", "ordre/.cache", "lent/dossier"})
        QVERIFY(root.mkpath(QString::fromUtf8(folder)));
    QFile file(root.filePath(QStringLiteral("ordre/notes.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(QStringLiteral("Alpha"), root.filePath(QStringLiteral("ordre/raccourci"))));
    QVERIFY(QFile::link(QStringLiteral("rien"), root.filePath(QStringLiteral("ordre/cassé"))));
    for (int i = 0; i < SlowLinks; ++i)
        QVERIFY(QFile::link(QStringLiteral("dossier"),
            root.filePath(QStringLiteral("lent/lien-%1").arg(i, 4, 10, QLatin1Char('0')))));
}

// The tree sorts by the user's locale: French, as its users.
void TestShellTreeSlow::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestShellTreeSlow::init()
{
    m_tree = std::make_unique<TShellTreeView>();
    const QString test = QString::fromLatin1(QTest::currentTestFunction());
    if (test.startsWith(QLatin1String("slowMetadataRule")))
        return;
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    const QString source = m_work->filePath(QStringLiteral("source"));
    makeFolders(source);
    m_mount = m_work->filePath(QStringLiteral("montage"));
    QVERIFY(QDir().mkpath(m_mount));
    m_slowMount = std::make_unique<SlowMount>(SlowFsProgram, source, m_mount);
    if (!m_slowMount->failure().isEmpty())
        QSKIP(qPrintable(m_slowMount->failure()));
}

void TestShellTreeSlow::cleanup()
{
    m_tree.reset();
    m_slowMount.reset();
    m_work.reset();
}

QModelIndex TestShellTreeSlow::mountNode(const QString &under)
{
    if (!m_tree->selectPath(m_mount + QLatin1Char('/') + under))
        return {};
    return m_tree->currentIndex();
}

void TestShellTreeSlow::slowMetadataRule_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::newRow("kernel view") << QByteArrayLiteral("/proc");
    QTest::newRow("root folder") << QByteArrayLiteral("/");
    QTest::newRow("temporary folder") << QFile::encodeName(QDir::tempPath());
    QTest::newRow("missing folder") << QByteArrayLiteral("/nulle-part/dossier");
}

// Local file systems, and a folder that can't be asked, are read as before.
void TestShellTreeSlow::slowMetadataRule()
{
    QFETCH(QByteArray, folder);
    QVERIFY(!HasSlowMetadata(folder));
}

void TestShellTreeSlow::fuseMountHasSlowMetadata()
{
    QVERIFY(HasSlowMetadata(QFile::encodeName(m_mount)));
    QVERIFY(HasSlowMetadata(QFile::encodeName(m_mount + QStringLiteral("/ordre"))));
    QVERIFY(!HasSlowMetadata(QFile::encodeName(m_work->path())));
}

// The same subfolders, in the same order, as a local folder shows, once the read is handed over.
void TestShellTreeSlow::subfoldersAppearInLocaleOrder()
{
    const QAbstractItemModel *model = m_tree->model();
    const QModelIndex folder = mountNode(QStringLiteral("ordre"));
    QVERIFY(folder.isValid());
    m_tree->expand(folder);
    // Read on a thread of its own: nothing has come back before a round of events.
    QCOMPARE(model->rowCount(folder), 0);
    QVERIFY(!model->canFetchMore(folder));
    const QStringList expected {"Alpha", "beta", "écrits", "raccourci"};
    QTRY_COMPARE(ChildNames(model, folder), expected);
    QVERIFY(m_tree->selectPath(m_mount + QStringLiteral("/ordre/raccourci")));
    QCOMPARE(m_tree->Path(), m_mount + QStringLiteral("/ordre/raccourci"));
    QVERIFY(ReaderThreadGone());

    // The same folder, read where it lies.
    QVERIFY(m_tree->selectPath(m_work->filePath(QStringLiteral("source/ordre"))));
    const QModelIndex source = m_tree->currentIndex();
    m_tree->expand(source);
    QCOMPARE(ChildNames(model, source), expected);
}

// A stopped server holds every call of the reading; the window's events go on meanwhile.
void TestShellTreeSlow::eventsFlowWhileTheServerIsStopped()
{
    const QAbstractItemModel *model = m_tree->model();
    const QModelIndex folder = mountNode(QStringLiteral("lent"));
    QVERIFY(folder.isValid());
    int rounds = 0;
    QTimer round;
    round.setInterval(0);
    connect(&round, &QTimer::timeout, this, [&rounds] { ++rounds; });
    round.start();
    m_tree->expand(folder);
    {
        ResumeGuard stopped(m_slowMount->serverProcessId());
        QTRY_VERIFY(rounds >= 3);
        QVERIFY2(!stopped.fired(), "the interface thread waited for the server");
        QCOMPARE(model->rowCount(folder), 0);
        QVERIFY(ReaderThreadRunning());
    }
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(folder), SlowLinks + 1, 60000);
    QCOMPARE(model->index(0, 0, folder).data().toString(), QStringLiteral("dossier"));
    QCOMPARE(model->index(SlowLinks, 0, folder).data().toString(), QStringLiteral("lien-0999"));
    QVERIFY(ReaderThreadGone());
}

// The mount's node read again while a folder under it is read: the reading's node goes, its
// thread ends at its next answer, and the mount's folders come back read anew.
void TestShellTreeSlow::nodeForgottenWhileReading()
{
    const QModelIndex folder = mountNode(QStringLiteral("lent"));
    QVERIFY(folder.isValid());
    m_tree->expand(folder);
    QVERIFY(ReaderThreadRunning());
    const QModelIndex mount = folder.parent();
    model()->reload(mount);
    QTRY_COMPARE(ChildNames(model(), mount), (QStringList {"lent", "ordre"}));
    QTRY_VERIFY(!ReaderThreadRunning());
    QVERIFY(model()->canFetchMore(model()->index(0, 0, mount)));
}

// The folder read again while its thread reads: its nodes come once, from the new reading.
void TestShellTreeSlow::nodeReloadedWhileReading()
{
    const QModelIndex folder = mountNode(QStringLiteral("lent"));
    QVERIFY(folder.isValid());
    m_tree->expand(folder);
    QVERIFY(ReaderThreadRunning());
    QSignalSpy inserted(model(), &QAbstractItemModel::rowsInserted);
    model()->reload(folder);
    QTRY_COMPARE_WITH_TIMEOUT(model()->rowCount(folder), SlowLinks + 1, 60000);
    QTRY_VERIFY(!ReaderThreadRunning());
    QCoreApplication::processEvents();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model()->rowCount(folder), SlowLinks + 1);
}

// The window closed while a folder is read: the thread ends with the tree, touching nothing of it.
void TestShellTreeSlow::treeDestroyedWhileReading()
{
    const QModelIndex folder = mountNode(QStringLiteral("lent"));
    QVERIFY(folder.isValid());
    m_tree->expand(folder);
    QVERIFY(ReaderThreadRunning());
    m_tree.reset();
    QVERIFY(ReaderThreadGone());
}

QTEST_MAIN(TestShellTreeSlow)
#include "tst_shelltreeslow.moc"
