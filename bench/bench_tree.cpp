// The folder tree on a folder of many subfolders: prints, per round, how long the tree takes to
// show the folder's subfolders after Right is pressed on it, and then to reach its last row after
// End from the first subfolder, with the longest interval between two rounds of waiting events in
// each (the window's longest pause), beside `ls -1 FOLDER > /dev/null` in the C locale for scale.
//
//   bench_tree [--folders N]   (default 50000)

#include "benchmeasure.h"
#include "startup.h"
#include "tprincipalform.h"
#include "tshelltreeview.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr int Rounds = 5;

// Runs the event loop until done() holds and the tree was painted after it; measures the
// whole and the longest interval between two rounds of waiting events meanwhile.
class TPauseWatch : public QObject
{
public:
    explicit TPauseWatch(QWidget *painted)
        : m_painted(painted)
    {
        painted->installEventFilter(this);
        QObject::connect(&m_rounds, &QTimer::timeout, [this] { round(); });
    }

    void run(const std::function<void()> &start, const std::function<bool()> &done)
    {
        m_done = done;
        m_paintedAfter = false;
        m_updateAsked = false;
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_rounds.start(0);
        start();
        m_loop.exec();
        m_rounds.stop();
    }
    double seconds() const { return double(m_end) / 1e9; }
    double longestMs() const { return double(m_longest) / 1e6; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_done && m_done())
            m_paintedAfter = true;
        return QObject::eventFilter(watched, event);
    }

private:
    void round()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        // Rows added below the part shown paint nothing: the end is the first paint once the
        // work is done, asked for here where none is due.
        if (!m_updateAsked && m_done()) {
            m_updateAsked = true;
            m_painted->update();
        }
        if (m_paintedAfter && m_loop.isRunning()) {
            m_end = now;
            m_loop.quit();
        }
    }

    QWidget *m_painted;
    std::function<bool()> m_done;
    QEventLoop m_loop;
    QTimer m_rounds;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_end = 0;
    bool m_paintedAfter = false;
    bool m_updateAsked = false;
};

void Press(QWidget *widget, int key)
{
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

int Folders(const QStringList &arguments)
{
    const int at = int(arguments.indexOf(QStringLiteral("--folders")));
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : 50000;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    UseCNumberNotation();
    PrepareApplication(application);
    const int folders = Folders(QCoreApplication::arguments());
    QTemporaryDir work;
    const QString parent = work.filePath(QStringLiteral("sous-dossiers"));
    for (int i = 0; i < folders; ++i)
        QDir().mkpath(parent + QStringLiteral("/dossier %1").arg(i, 6, 10, QLatin1Char('0')));
    std::printf("%d sous-dossiers\n%-6s %12s %14s %12s %14s %10s\n", folders, "tour", "ouvrir (s)",
        "pause max (ms)", "Fin (s)", "pause max (ms)", "ls -1 (s)");
    std::fflush(stdout);
    for (int round = 1; round <= Rounds; ++round) {
        TPrincipalForm form;
        form.show();
        TShellTreeView *tree = form.ShellTreeView1;
        tree->selectPath(parent);
        tree->setFocus();
        QCoreApplication::processEvents();
        const QModelIndex folder = tree->currentIndex();
        QAbstractItemModel *model = tree->model();
        TPauseWatch watch(tree->viewport());
        watch.run([tree] { Press(tree, Qt::Key_Right); },
            [&] { return tree->isExpanded(folder) && model->rowCount(folder) == folders; });
        const double opened = watch.seconds();
        const double openedPause = watch.longestMs();
        Press(tree, Qt::Key_Down); // onto the first subfolder
        QCoreApplication::processEvents();
        // End reaches the tree's last row, which may lie below the folder's.
        const QModelIndex first = tree->currentIndex();
        watch.run([tree] { Press(tree, Qt::Key_End); },
            [&] {
                return tree->currentIndex() != first
                    && !tree->indexBelow(tree->currentIndex()).isValid();
            });
        QProcess ls;
        ls.setProcessEnvironment(CEnvironment());
        ls.setStandardOutputFile(QProcess::nullDevice());
        const double lsSeconds = Seconds([&] {
            ls.start(QStringLiteral("ls"), {QStringLiteral("-1"), parent});
            ls.waitForFinished(-1);
        });
        std::printf("%-6d %12.3f %14.1f %12.3f %14.1f %10.3f\n", round, opened, openedPause,
            watch.seconds(), watch.longestMs(), lsSeconds);
        std::fflush(stdout);
    }
    return 0;
}
