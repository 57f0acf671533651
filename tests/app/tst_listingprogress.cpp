// A long listing in the window, on a mount whose server holds one entry back as a slow share
// does: past its first second it counts the files read over the status text, at most four times
// a second by a clock the test sets, and the status text itself does not change; Escape or
// Effacer stops it, leaving the list, the status text and the current folder as Effacer leaves
// them. Copier, Enregistrer, Exporter and Imprimer clicked meanwhile wait for its end, said over
// the status text, and then work on the whole list; a stopped listing takes them along.

#include "listingtexts.h"
#include "listtesting.h"
#include "modalanswers.h"
#include "slowmount.h"
#include "startup.h"
#include "t_estatusbar.h"
#include "tfolderscanner.h"
#include "timagebutton.h"
#include "tlistview.h"
#include "tlistviewmodel.h"
#include "tprincipalform.h"
#include "tshelltreeview.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QString SlowFsProgram = QStringLiteral(LISTORAMA_SLOWFS_PROGRAM);

// The mount's files, and the one whose status requests hang until the test lets them go.
constexpr int MountFiles = 51;
const QString HeldBack = QStringLiteral("f000025.txt");
// The listing waits for the held entry longer than any test here.
constexpr std::chrono::milliseconds NeverGivenUp {3600000};
const QRegularExpression ProgressPattern(
    QStringLiteral("^Lecture en cours : (\\d+) fichier\\(s\\)…$"));

struct Shown
{
    qint64 at; // the clock's time when it was drawn
    QString text;
};

// Runs the action once the condition holds, polled from the event loop.
void Once(
    QObject *owner, const std::function<bool()> &condition, const std::function<void()> &action)
{
    auto *poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, owner, [poll, condition, action] {
        if (!condition())
            return;
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start(1);
}

} // namespace

class TestListingProgress : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void progressPacedByTheClock_data();
    void progressPacedByTheClock();
    void stoppedAsByEffacer_data();
    void stoppedAsByEffacer();
    void commandsFollowTheListing_data();
    void commandsFollowTheListing();

private:
    // Serves the mount with the held entry hanging; false (with the test skipped) where FUSE
    // can't be mounted.
    bool mount();
    QString control(const QString &file) const
    {
        return m_work->filePath(QStringLiteral("controle/") + file);
    }
    void release();
    // Lists a folder of three files as a double click does: the status text before the long
    // listing.
    void listBefore();
    void listMount();

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<SlowMount> m_mount;
    QString m_mountPoint;
    QString m_before;
    std::unique_ptr<TPrincipalForm> m_form;
};

void TestListingProgress::initTestCase()
{
    PrepareApplication(*qApp);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestListingProgress::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    m_mountPoint = m_work->filePath(QStringLiteral("montage"));
    m_before = m_work->filePath(QStringLiteral("avant"));
    QVERIFY(QDir().mkpath(m_mountPoint));
    QVERIFY(QDir().mkpath(m_work->filePath(QStringLiteral("controle"))));
    MakeFiles(m_work->filePath(QStringLiteral("source")), MountFiles);
    MakeFiles(m_before, 3, QStringLiteral("a"));
    m_form = std::make_unique<TPrincipalForm>();
    TFolderScanner::Of(*m_form->ListView1->Items()).setStuckAfter(NeverGivenUp);
}

void TestListingProgress::cleanup()
{
    release();
    m_form.reset();
    m_mount.reset();
    m_work.reset();
}

bool TestListingProgress::mount()
{
    m_mount = std::make_unique<SlowMount>(SlowFsProgram, m_work->filePath(QStringLiteral("source")),
        m_mountPoint,
        QStringList {
            QStringLiteral("--block"), HeldBack, m_work->filePath(QStringLiteral("controle"))});
    return m_mount->failure().isEmpty();
}

void TestListingProgress::release()
{
    if (!m_work || QFile::exists(control(QStringLiteral("go"))))
        return;
    QFile go(control(QStringLiteral("go")));
    QVERIFY(go.open(QIODevice::WriteOnly));
}

void TestListingProgress::listBefore()
{
    QVERIFY(m_form->ShellTreeView1->selectPath(m_before));
    emit m_form->ShellTreeView1->dblClick();
    QCOMPARE(m_form->EStatusBar1->Caption(), StatusText(m_before, 3));
}

void TestListingProgress::listMount()
{
    QVERIFY(m_form->ShellTreeView1->selectPath(m_mountPoint));
    emit m_form->ShellTreeView1->dblClick();
}

void TestListingProgress::progressPacedByTheClock_data()
{
    QTest::addColumn<qint64>("step"); // the clock's advance at each look
    QTest::addColumn<bool>("shown");
    QTest::newRow("a look every 100 ms") << qint64(100) << true;
    QTest::newRow("a look every 249 ms") << qint64(249) << true;
    QTest::newRow("a look every second") << qint64(1000) << true;
    QTest::newRow("a clock standing still, never past a second") << qint64(0) << false;
}

// The listing looks at the clock at each round of events until it has drawn a count, then only
// when the count has changed; the held entry keeps it going until the test lets it go: once
// drawn, or where nothing is to be drawn, once the server holds it. What the status bar draws is
// seen at each look, so a text seen first at one look was drawn at the time of the one before.
void TestListingProgress::progressPacedByTheClock()
{
    QFETCH(qint64, step);
    QFETCH(bool, shown);
    if (!mount())
        QSKIP(qPrintable(m_mount->failure()));
    listBefore();
    TEStatusBar *bar = m_form->EStatusBar1;
    const QString caption = bar->Caption();
    std::vector<Shown> seen;
    QStringList captions;
    int looks = 0;
    qint64 now = 0;
    m_form->setProgressClock([&]() -> qint64 {
        if (!bar->progress().isEmpty() && (seen.empty() || seen.back().text != bar->progress()))
            seen.push_back({now, bar->progress()});
        captions << bar->Caption();
        now = looks++ * step;
        return now;
    });
    if (shown)
        Once(
            this, [bar] { return !bar->progress().isEmpty(); }, [this] { release(); });
    else
        Once(
            this, [this] { return QFile::exists(control(QStringLiteral("waiting"))); },
            [this] { release(); });
    listMount();
    QVERIFY(QFile::exists(control(QStringLiteral("go"))));
    QVERIFY2(looks >= 2, qPrintable(QString::number(looks)));
    QCOMPARE(captions.size(), looks);
    captions.removeDuplicates();
    QCOMPARE(captions, QStringList {caption});
    QCOMPARE(!seen.empty(), shown);
    int previousFiles = -1;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const QRegularExpressionMatch match = ProgressPattern.match(seen[i].text);
        QVERIFY2(match.hasMatch(), qPrintable(seen[i].text));
        const int files = match.captured(1).toInt();
        QVERIFY2(seen[i].at >= 1000, qPrintable(QString::number(seen[i].at)));
        if (i > 0)
            QVERIFY2(seen[i].at - seen[i - 1].at >= 250,
                qPrintable(QStringLiteral("%1 then %2").arg(seen[i - 1].at).arg(seen[i].at)));
        // Drawn anew only when the count has grown; never the whole, which ends the listing.
        QVERIFY2(files > previousFiles && files < MountFiles, qPrintable(seen[i].text));
        previousFiles = files;
    }
    QCOMPARE(bar->progress(), QString());
    QCOMPARE(m_form->ListView1->Items()->count(), MountFiles);
    QCOMPARE(bar->Caption(), StatusText(m_mountPoint, MountFiles));
}

void TestListingProgress::stoppedAsByEffacer_data()
{
    QTest::addColumn<QString>("stop");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("Effacer, clicked") << "Effacer";
}

void TestListingProgress::stoppedAsByEffacer()
{
    QFETCH(QString, stop);
    if (!mount())
        QSKIP(qPrintable(m_mount->failure()));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    listBefore();
    // Escape outside a listing leaves the list as it is.
    QTest::keyClick(m_form->ShellTreeView1, Qt::Key_Escape);
    QCOMPARE(m_form->ListView1->Items()->count(), 3);
    qint64 now = 0;
    m_form->setProgressClock([&now] { return now += 1000; });
    QString progress;
    TEStatusBar *bar = m_form->EStatusBar1;
    Once(
        this, [bar] { return !bar->progress().isEmpty(); },
        [&] {
            progress = m_form->EStatusBar1->progress();
            if (stop == QLatin1String("Escape"))
                QTest::keyClick(m_form->ShellTreeView1, Qt::Key_Escape);
            else
                QTest::mouseClick(m_form->Image17, Qt::LeftButton);
        });
    listMount();
    // The held entry still hangs: the listing did not run to its end.
    QVERIFY(!QFile::exists(control(QStringLiteral("go"))));
    QVERIFY2(ProgressPattern.match(progress).hasMatch(), qPrintable(progress));
    QCOMPARE(m_form->ListView1->Items()->count(), 0);
    QCOMPARE(m_form->EStatusBar1->progress(), QString());
    QCOMPARE(m_form->EStatusBar1->Caption(), StatusText(m_before, 3));
    QCOMPARE(m_form->EditREPERTOIRE->text(), m_mountPoint);
    // The held entry let go, nothing of the stopped listing reaches the list.
    release();
    QCoreApplication::processEvents();
    QCOMPARE(m_form->ListView1->Items()->count(), 0);
    // The next listing runs to its end.
    listBefore();
    QCOMPARE(m_form->ListView1->Items()->count(), 3);
}

void TestListingProgress::commandsFollowTheListing_data()
{
    QTest::addColumn<QStringList>("clicked"); // during the listing, in this order
    QTest::addColumn<QString>("said"); // after the count of the files read
    QTest::addColumn<bool>("stopped"); // by Escape, once they are clicked
    QTest::addColumn<QStringList>("asked"); // the windows that come, in this order

    const QString saveTitle = QStringLiteral(" Enregistrer la liste de fichiers ");
    const QString exportTitle = QStringLiteral(" Exporter la liste de fichiers ");
    const QString question = QStringLiteral("Confirmation");
    QTest::newRow("Copier") << QStringList {"Image1"} << " Copier suivra." << false
                            << QStringList {question};
    QTest::newRow("Enregistrer") << QStringList {"Image8"} << " Enregistrer suivra." << false
                                 << QStringList {saveTitle};
    QTest::newRow("Exporter") << QStringList {"Image2"} << " Exporter suivra." << false
                              << QStringList {exportTitle};
    QTest::newRow("Imprimer") << QStringList {"Image3"} << " Imprimer suivra." << false
                              << QStringList {question};
    // Each once, in the order first asked.
    QTest::newRow("Enregistrer, Copier, Enregistrer again, Imprimer")
        << QStringList {"Image8", "Image1", "Image8", "Image3"}
        << " Enregistrer, Copier et Imprimer suivront." << false
        << QStringList {saveTitle, question, question};
    QTest::newRow("Imprimer, then Escape")
        << QStringList {"Image3"} << " Imprimer suivra." << true << QStringList();
}

// A command clicked while the listing runs asks nothing then; the listing goes on, its progress
// naming what follows. Each window the commands open once it ends finds the whole list under the
// status text that counts it, the progress gone.
void TestListingProgress::commandsFollowTheListing()
{
    QFETCH(QStringList, clicked);
    QFETCH(QString, said);
    QFETCH(bool, stopped);
    QFETCH(QStringList, asked);
    if (!mount())
        QSKIP(qPrintable(m_mount->failure()));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    listBefore();
    qint64 now = 0;
    m_form->setProgressClock([&now] { return now += 1000; });

    struct Moment
    {
        QString window;
        int rows;
        QString caption;
        QString progress;
    };
    QList<Moment> moments;
    const ModalAnswers::Answer seeAndDecline = [&](QWidget *window) {
        moments.append({window->windowTitle(), m_form->ListView1->Items()->count(),
            m_form->EStatusBar1->Caption(), m_form->EStatusBar1->progress()});
        if (auto *box = qobject_cast<QMessageBox *>(window))
            Press(QMessageBox::NoRole)(box);
        else
            Cancel()(window);
    };
    ModalAnswers answers(QList<ModalAnswers::Answer>(asked.size(), seeAndDecline));

    TEStatusBar *bar = m_form->EStatusBar1;
    QString progress;
    QWidget *modalMeanwhile = nullptr;
    Once(
        this, [bar] { return !bar->progress().isEmpty(); },
        [&] {
            for (const QString &name : clicked)
                QTest::mouseClick(m_form->findChild<TImageButton *>(name), Qt::LeftButton);
            progress = bar->progress();
            modalMeanwhile = QApplication::activeModalWidget();
            if (stopped)
                QTest::keyClick(m_form->ShellTreeView1, Qt::Key_Escape);
            else
                release();
        });
    listMount();

    QCOMPARE(modalMeanwhile, nullptr);
    const QRegularExpression followed(QStringLiteral("^Lecture en cours : \\d+ fichier\\(s\\)…")
        + QRegularExpression::escape(said) + QLatin1Char('$'));
    QVERIFY2(followed.match(progress).hasMatch(), qPrintable(progress));
    QStringList windows;
    for (const Moment &moment : moments) {
        windows << moment.window;
        QCOMPARE(moment.rows, MountFiles);
        QCOMPARE(moment.caption, StatusText(m_mountPoint, MountFiles));
        QCOMPARE(moment.progress, QString());
    }
    QCOMPARE(windows, asked);
    QVERIFY2(answers.allGiven(), qPrintable(answers.seen.join(QLatin1String(" / "))));
    // Nothing of them is left for the next listing.
    release();
    listBefore();
    QVERIFY2(!answers.seen.contains(QStringLiteral("(unexpected window closed)")),
        qPrintable(answers.seen.join(QLatin1String(" / "))));
}

QTEST_MAIN(TestListingProgress)
#include "tst_listingprogress.moc"
