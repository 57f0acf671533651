// A write carried out on a thread of its own while the calling thread handles its events: what
// it delivers, when it is given up, what it throws, and the pace of its progress.

#include "exporttesting.h"
#include "listviewtohtml.h"
#include "tprogresspace.h"
#include "twritejob.h"

#include <QTemporaryDir>

#include <atomic>

#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

using Steps = QList<QPair<qint64, int>>; // a moment, in milliseconds, and the percentage then
Q_DECLARE_METATYPE(Steps)

class TestWriteJob : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void progressPace_data();
    void progressPace();
    void writtenAsHere_data();
    void writtenAsHere();
    void givenUpKeepsTheOldFile_data();
    void givenUpKeepsTheOldFile();
    void failureReachesTheCaller();
    void progressPastASecond();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    TContentProducer text()
    {
        return [this](const TContentSink &sink) { return m_files->engine.WriteText(sink); };
    }
    TWriteDelivery saveTo(const QString &name)
    {
        const std::optional<TSaveTarget> target = ConfirmSaveTarget(path(name), {});
        return
            [target](const TContentProducer &content) { return SaveWholeFile(*target, content); };
    }

    std::unique_ptr<FileList> m_files;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWriteJob::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestWriteJob::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_files = std::make_unique<FileList>();
    AddManyRows(m_files->list, 20000);
}

void TestWriteJob::cleanup()
{
    m_files.reset();
    m_dir.reset();
}

void TestWriteJob::progressPace_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QList<bool>>("shown");
    QTest::newRow("nothing in the first second")
        << Steps {{0, 10}, {500, 40}, {999, 90}} << QList<bool> {false, false, false};
    QTest::newRow("shown from the first second on")
        << Steps {{999, 10}, {1000, 10}} << QList<bool> {false, true};
    QTest::newRow("at most four times a second") << Steps {{1000, 10}, {1100, 11}, {1249, 12},
        {1250, 13}, {1499, 14}, {1500, 15}} << QList<bool> {true, false, false, true, false, true};
    QTest::newRow("a percentage shown once") << Steps {{1000, 10}, {1250, 10}, {1500, 10},
        {1750, 11}} << QList<bool> {true, false, false, true};
    QTest::newRow("long without a change, then at once")
        << Steps {{1000, 10}, {9000, 10}, {9001, 11}} << QList<bool> {true, false, true};
}

void TestWriteJob::progressPace()
{
    QFETCH(Steps, steps);
    QFETCH(QList<bool>, shown);
    // The pace starts at 5 s of its clock: its times count from its start.
    qint64 now = 5000;
    TProgressPace pace([&now] { return now; });
    QList<bool> seen;
    for (const auto &[at, percent] : std::as_const(steps)) {
        now = 5000 + at;
        seen << pace.due(percent);
    }
    QCOMPARE(seen, shown);
}

void TestWriteJob::writtenAsHere_data()
{
    QTest::addColumn<QString>("output");
    QTest::newRow("text") << "text";
    QTest::newRow("page") << "page";
}

// The file a job writes is the one written here, byte for byte.
void TestWriteJob::writtenAsHere()
{
    QFETCH(QString, output);
    const TContentProducer content
        = output == QLatin1String("text") ? text() : HTMLPageProducer(m_files->list, ListName);
    QVERIFY(saveTo("ici")(content));
    TWriteJob job(m_files->list.count(), {}, {});
    QVERIFY(job.run(content, saveTo("job")));
    QCOMPARE(ReadAll(path("job")), ReadAll(path("ici")));
    QVERIFY(ReadAll(path("job")).size() > 1000000);
}

void TestWriteJob::givenUpKeepsTheOldFile_data()
{
    QTest::addColumn<int>("questions"); // answered no before the first yes
    QTest::newRow("given up at once") << 0;
    QTest::newRow("given up at the second question") << 1;
    QTest::newRow("given up at the third question") << 2;
}

// Given up at any time before its content was delivered, a write delivers nothing: the old file
// stays whole and nothing is left beside it.
void TestWriteJob::givenUpKeepsTheOldFile()
{
    QFETCH(int, questions);
    const QByteArray old = "ancien\r\n";
    QVERIFY(WriteAll(path("liste.txt"), old));
    const QStringList before = Entries(m_dir->path());
    std::atomic<int> asked {0};
    TWriteJob job(10, {}, [&] { return asked.fetch_add(1) >= questions; });
    // The content goes on until the job refuses it, which it does once given up: the job is
    // asked while the content is under way, whatever the threads' speeds.
    const bool written = job.run(
        [&](const TContentSink &sink) {
            if (!sink("nouveau\r\n", 1))
                return false;
            while (asked <= questions || sink(QByteArrayView(), 1))
                std::this_thread::yield();
            return false;
        },
        saveTo("liste.txt"));
    QVERIFY(!written);
    QCOMPARE(ReadAll(path("liste.txt")), old);
    QCOMPARE(Entries(m_dir->path()), before);
}

// What the write throws on its thread, the refusal of a dangling link's folder for instance,
// reaches the caller with its text.
void TestWriteJob::failureReachesTheCaller()
{
    TWriteJob job(m_files->list.count(), {}, {});
    try {
        job.run(text(), [](const TContentProducer &) -> bool {
            throw std::runtime_error("Le fichier « liste.txt » n'a pas pu être enregistré");
        });
        QFAIL("nothing was thrown");
    } catch (const std::runtime_error &error) {
        QCOMPARE(QString::fromUtf8(error.what()),
            QStringLiteral("Le fichier « liste.txt » n'a pas pu être enregistré"));
    }
}

// Past its first second, a job tells its percentage at once, then as it goes: its clock here
// stands two seconds after its start from its first look on.
void TestWriteJob::progressPastASecond()
{
    qint64 now = 0;
    QList<int> told;
    TWriteJob job(
        m_files->list.count(), [&](int percent) { told << percent; }, {},
        [&now] {
            const qint64 seen = now;
            now = 2000;
            return seen;
        });
    QVERIFY(job.run(text(), saveTo("liste.txt")));
    QVERIFY(!told.isEmpty());
    QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
    QVERIFY2(told.first() >= 0 && told.last() <= 100, qPrintable(QString::number(told.last())));
}

QTEST_MAIN(TestWriteJob)
#include "tst_writejob.moc"
