// Times the commands that write a listed folder out, as a user meets them: the program's window
// on a private Xvfb server lists a folder of many files (1 in 12 a .txt, 1 in 12 a .html), then
// a real click on the toolbar (xdotool, through the X server) runs Enregistrer, Exporter, Copier
// or Imprimer. Enregistrer and Exporter: once their dialog answers, a name is typed into it and
// Enter pressed; Copier and Imprimer: Enter answers their question. Per folder size and command
// it prints the medians of: the time from the click until the dialog answers, the time from
// Enter until the write is complete (the command's handler has returned), for Enregistrer the
// time the program takes to build the same text and write it on its own thread (the reference of
// the .TXT's target), the memory the dialog added while it was open (its peak) and what was
// still added once the write was done; and the window's longest pause, from the click on, over
// all rounds. The pause is measured from outside: a second X client sends the window
// _NET_WM_PING every 5 ms, which the program answers from its interface thread, and the longest
// wait for an answer is the longest pause. The rounds alternate the commands' order, and the
// host's steal (the share of the processors' time a virtual machine's host kept) is shown.
//
// With --tree, a tree of 1,000,000 files in 10,000 folders three levels deep (benchtree.h's, as
// bench_scan --tree lists it) is listed with its subfolders as a user asks for it: a right click
// on its node in the folder tree (xdotool, through the X server), then Down, Down and Enter on
// the menu's "Lister avec les sous-dossiers". From Enter until the rows are painted with the
// listing's end on the status bar, it prints the listing's time, the window's longest pause and
// the pings' waits (their median, 90th and 99th centiles, the share of them over 20 ms); then
// Enregistrer, Exporter and Copier on the tree's rows, as for one folder. With --cpus N the
// program runs on the first N processors (taskset), the benchmark and its X server on the
// others: the measure does not take the processors it measures.
//
//   bench_commands [--files N[,N...]] [--rounds R] [--tree] [--cpus N] [--help]
//
// Each measure runs in a child process of its own (bench_commands --child FOLDER COMMAND
// [TREEFILES]), which shows the window, lists the folder (or waits for the tree's menu) and
// tells where the command's button is.

#include "benchmeasure.h"
#include "benchtree.h"
#include "listingtexts.h"
#include "startup.h"
#include "t_estatusbar.h"
#include "timagebutton.h"
#include "tlistview.h"
#include "tlistviewmodel.h"
#include "tmxlistviewexport.h"
#include "tprincipalform.h"
#include "tshelltreeview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

const char Usage[] = R"(Usage: bench_commands [--files N[,N...]] [--rounds R] [--tree] [--cpus N]

Lists a folder of N files (default 100000; 1 in 12 a .txt, 1 in 12 a .html) in the program's
window on a private Xvfb server, then from a real click on the toolbar runs Enregistrer,
Exporter, Copier and Imprimer (Imprimer only where a default printer is set), typing a name and
pressing Enter as a user does. Prints per size and command the medians of: the time until the
dialog answers, the time from Enter until the write is complete, the text's own build and write
(Enregistrer's reference), the memory added while the dialog is open and after the write; the
window's longest pause (from _NET_WM_PING sent every 5 ms) over all rounds; the host's steal.
Its folders are removed when it ends or is interrupted.

With --tree: a tree of N files (default 1000000) in 10,000 folders three levels deep, listed
with its subfolders from the folder tree's context menu (a right click on the tree's node, then
Down, Down, Enter on "Lister avec les sous-dossiers") before each command: prints the medians of
the listing's time (from Enter until the rows are painted) and of its longest pause, the longest
of all, and the waits of the pings sent meanwhile (median, 90th and 99th centiles, the share of
them over 20 ms); then Enregistrer, Exporter and Copier on the tree's rows as for one folder.

  --files N[,N...]   the folders' sizes, e.g. --files 100000,1000000
  --rounds R         rounds per size (default 3), the commands' order alternating
  --tree             the trees of folders, listed with their subfolders
  --cpus N           the program on the first N processors (taskset), the benchmark and its X
                     server on the others
  --help             this text
)";

constexpr qint64 PingEveryNs = 5000000;
// A dialog whose window has answered every ping within 50 ms for a second is open and settled,
// or else after a minute.
constexpr qint64 SteadyNs = 1000000000;
constexpr qint64 SlowAnswerNs = 50000000;
constexpr qint64 SettleAtMostNs = 60000000000;

qint64 MonotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct CommandInfo
{
    const char *name;
    const char *button; // the toolbar button's object name
    const char *typed; // the file name typed into its dialog; none where it asks a question
};

const CommandInfo Commands[] = {
    {"Enregistrer", "Image8", "liste.txt"},
    {"Exporter", "Image2", "liste.html"},
    {"Copier", "Image1", nullptr},
    {"Imprimer", "Image3", nullptr},
};

const char *const OtherExtensions[]
    = {"jpg", "pdf", "dat", "png", "c", "odt", "mp3", "zip", "log", "json"};

// 1 in 12 a .txt, 1 in 12 a .html, the others of ten more types: what the two dialogs' filters
// keep is a small part of the folder.
QString FileName(int index)
{
    if (index % 12 == 0)
        return QStringLiteral("note_%1.txt").arg(index, 7, 10, QLatin1Char('0'));
    if (index % 12 == 1)
        return QStringLiteral("page_%1.html").arg(index, 7, 10, QLatin1Char('0'));
    return QStringLiteral("fichier_%1.%2")
        .arg(index, 7, 10, QLatin1Char('0'))
        .arg(QLatin1String(OtherExtensions[index % int(std::size(OtherExtensions))]));
}

void MakeFolder(const QString &path, int files)
{
    QDir().mkpath(path);
    const qint64 newest = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < files; ++i) {
        const QByteArray name = QFile::encodeName(path + QLatin1Char('/') + FileName(i));
        const int fd = NewFile(name);
        CloseAsWrittenAt(fd, newest, i);
    }
}

// ---- The child: the program's window, the folder listed, the command waited for.

void Tell(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The text's own cost, measured in the program once the command is done: building it, then
// writing it whole, as the .TXT's target counts them.
double TextReference(TPrincipalForm &form, const QString &path)
{
    return Seconds([&] {
        const std::optional<TmxText> text = form.mxListViewExport1->BuildText();
        if (const std::optional<TSaveTarget> target = ConfirmSaveTarget(path, {}))
            SaveWholeFile(*target, text ? text->join() : QByteArray());
    });
}

// Tells where the command's button is, once the rows are listed; the command's handler has
// returned when "done" is told.
void TellReady(TPrincipalForm &form, const CommandInfo &command)
{
    auto *button = form.findChild<TImageButton *>(QString::fromLatin1(command.button));
    if (!button || form.ListView1->Items()->count() == 0)
        std::exit(2);
    // Connected after the window's own handler: told once the command has returned.
    QObject::connect(button, &TImageButton::clicked, [&form] {
        Tell("done " + QByteArray::number(MonotonicNs()));
        char line[64] = {};
        if (!std::fgets(line, sizeof line, stdin))
            std::exit(0);
        if (std::strncmp(line, "reference", 9) == 0) {
            const QString scratch = QDir::tempPath() + QStringLiteral("/bench_commands-ref.txt");
            Tell("reference " + QByteArray::number(TextReference(form, scratch), 'f', 4));
            QFile::remove(scratch);
        }
        std::exit(0);
    });
    const QPoint centre = button->mapToGlobal(button->rect().center());
    Tell("ready " + QByteArray::number(form.winId()) + ' ' + QByteArray::number(centre.x()) + ' '
        + QByteArray::number(centre.y()));
}

// Once the list or the status bar is painted with the listing's end on the status bar, tells
// when, from the round of events after that paint: the rows are then on the screen.
class TListedWatch : public QObject
{
public:
    TListedWatch(TPrincipalForm &form, const QString &statusText, std::function<void()> listed)
        : m_form(form)
        , m_statusText(statusText)
        , m_listed(std::move(listed))
    {
        m_form.ListView1->viewport()->installEventFilter(this);
        m_form.EStatusBar1->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_told && event->type() == QEvent::Paint
            && m_form.EStatusBar1->Caption() == m_statusText) {
            m_told = true;
            QTimer::singleShot(0, &m_form, [this] {
                Tell("listed " + QByteArray::number(MonotonicNs()));
                m_listed();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TPrincipalForm &m_form;
    QString m_statusText;
    std::function<void()> m_listed;
    bool m_told = false;
};

// The window, the folder listed by a double click (or, with treeFiles, the tree's node shown
// and its context menu waited for), then the command waited for.
int Child(int argc, char **argv, const QString &folder, const CommandInfo &command, int treeFiles)
{
    QApplication application(argc, argv);
    UseCNumberNotation();
    PrepareApplication(application);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TPrincipalForm form;
    form.show();
    while (!form.windowHandle() || !form.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    form.ShellTreeView1->selectPath(folder);
    if (treeFiles == 0) {
        form.ShellTreeView1DblClick();
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
        TellReady(form, command);
        return application.exec();
    }
    TListedWatch watch(form, StatusText(folder, treeFiles, {true, {}}),
        [&form, &command] { TellReady(form, command); });
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
    TShellTreeView *tree = form.ShellTreeView1;
    const QPoint node
        = tree->viewport()->mapToGlobal(tree->visualRect(tree->currentIndex()).center());
    Tell("tree " + QByteArray::number(form.winId()) + ' ' + QByteArray::number(node.x()) + ' '
        + QByteArray::number(node.y()));
    return application.exec();
}

// ---- The parent's second X client: pings, answers, and the windows mapped.

class TPinger
{
public:
    explicit TPinger(const QByteArray &display)
        : m_connection(xcb_connect(display.constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection)) {
            std::fprintf(stderr, "cannot connect to %s\n", display.constData());
            std::exit(1);
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_protocols = Atom("WM_PROTOCOLS");
        m_ping = Atom("_NET_WM_PING");
        // The program's answers go to the root window; the windows mapped there are told too.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        m_thread = std::thread([this] { run(); });
    }
    ~TPinger()
    {
        m_stop = true;
        m_thread.join();
        xcb_disconnect(m_connection);
    }
    Q_DISABLE_COPY(TPinger)

    // Pings that window, and the dialog where one is set, from now on.
    void watch(xcb_window_t window)
    {
        const std::lock_guard lock(m_mutex);
        m_window = window;
        m_dialog = 0;
        m_sent.clear();
        m_maps.clear();
        m_popups = 0;
        m_waitsSinceMark.clear();
        m_longest = 0;
        m_markedAt = std::numeric_limits<qint64>::max();
        m_longestSinceMark = 0;
    }
    void watchDialog(xcb_window_t dialog)
    {
        const std::lock_guard lock(m_mutex);
        m_dialog = dialog;
        m_dialogFirstAnswer = 0;
    }
    // From now on, the waits for the pings sent are also counted apart, and the dialog, which
    // closes and may be destroyed (a window gone answers nothing), is no longer pinged.
    void mark()
    {
        const std::lock_guard lock(m_mutex);
        m_markedAt = MonotonicNs();
        m_longestSinceMark = 0;
        m_waitsSinceMark.clear();
        for (auto ping = m_sent.begin(); ping != m_sent.end();)
            ping = ping->second.window == m_dialog ? m_sent.erase(ping) : std::next(ping);
        m_dialog = 0;
    }
    // The longest wait for an answer since watch(), or for a ping sent since mark(), a ping
    // still unanswered counted until now.
    double longestPauseMs(bool sinceMark)
    {
        const std::lock_guard lock(m_mutex);
        qint64 longest = sinceMark ? m_longestSinceMark : m_longest;
        const qint64 now = MonotonicNs();
        for (const auto &[counter, ping] : m_sent) {
            if (!sinceMark || ping.sent >= m_markedAt)
                longest = std::max(longest, now - ping.sent);
        }
        return double(longest) / 1e6;
    }
    // The waits for the pings sent since mark(), in milliseconds, those still unanswered
    // counted until now.
    std::vector<double> waitsSinceMarkMs()
    {
        const std::lock_guard lock(m_mutex);
        std::vector<double> waits;
        for (const qint64 wait : m_waitsSinceMark)
            waits.push_back(double(wait) / 1e6);
        const qint64 now = MonotonicNs();
        for (const auto &[counter, ping] : m_sent) {
            if (ping.sent >= m_markedAt)
                waits.push_back(double(now - ping.sent) / 1e6);
        }
        return waits;
    }
    // How many menus (windows mapped without the window manager) were mapped since watch().
    int popups()
    {
        const std::lock_guard lock(m_mutex);
        return m_popups;
    }
    // Whether the watched window has answered a ping sent after that moment: the program's
    // interface thread has then done what it was doing at that moment.
    bool answeredSince(qint64 moment)
    {
        const std::lock_guard lock(m_mutex);
        return m_lastAnsweredSent >= moment;
    }
    // The first window other than the watched one mapped since watch(), with when it was.
    std::optional<xcb_window_t> mapped()
    {
        const std::lock_guard lock(m_mutex);
        for (const xcb_window_t window : m_maps) {
            if (window != m_window)
                return window;
        }
        return std::nullopt;
    }
    // When the dialog first answered, 0 until it has.
    qint64 dialogFirstAnswer()
    {
        const std::lock_guard lock(m_mutex);
        return m_dialogFirstAnswer;
    }
    // Whether the dialog has answered, and every ping within 50 ms, for a second.
    bool dialogSteady()
    {
        const std::lock_guard lock(m_mutex);
        const qint64 now = MonotonicNs();
        for (const auto &[counter, ping] : m_sent) {
            if (now - ping.sent > SlowAnswerNs)
                return false;
        }
        return m_dialogFirstAnswer != 0
            && now - std::max(m_dialogFirstAnswer, m_slowAnswerAt) >= SteadyNs;
    }

private:
    xcb_atom_t Atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    void ping(xcb_window_t window, quint32 counter)
    {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = m_protocols;
        event.data.data32[0] = m_ping;
        event.data.data32[1] = XCB_CURRENT_TIME;
        event.data.data32[2] = window;
        event.data.data32[3] = counter;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
            reinterpret_cast<const char *>(&event));
    }

    void run()
    {
        pollfd connection {xcb_get_file_descriptor(m_connection), POLLIN, 0};
        qint64 lastSent = 0;
        quint32 counter = 0;
        while (!m_stop) {
            const qint64 now = MonotonicNs();
            if (now - lastSent >= PingEveryNs) {
                const std::lock_guard lock(m_mutex);
                for (const xcb_window_t window : {m_window, m_dialog}) {
                    if (window == 0)
                        continue;
                    m_sent[++counter] = {now, window};
                    ping(window, counter);
                }
                xcb_flush(m_connection);
                lastSent = now;
            }
            poll(&connection, 1, 1);
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                take(event);
                std::free(event);
            }
        }
    }

    void take(xcb_generic_event_t *event)
    {
        const qint64 now = MonotonicNs();
        const std::lock_guard lock(m_mutex);
        const int type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (!map->override_redirect)
                m_maps.push_back(map->window);
            else
                ++m_popups;
            return;
        }
        if (type != XCB_CLIENT_MESSAGE)
            return;
        const auto *answer = reinterpret_cast<xcb_client_message_event_t *>(event);
        if (answer->type != m_protocols || answer->data.data32[0] != m_ping)
            return;
        const auto sent = m_sent.find(answer->data.data32[3]);
        if (sent == m_sent.end())
            return;
        const qint64 waited = now - sent->second.sent;
        m_longest = std::max(m_longest, waited);
        if (waited > SlowAnswerNs)
            m_slowAnswerAt = now;
        if (sent->second.sent >= m_markedAt) {
            m_longestSinceMark = std::max(m_longestSinceMark, waited);
            m_waitsSinceMark.push_back(waited);
        }
        if (sent->second.window == m_window)
            m_lastAnsweredSent = std::max(m_lastAnsweredSent, sent->second.sent);
        m_sent.erase(sent);
        if (m_dialog != 0 && answer->data.data32[2] == m_dialog && m_dialogFirstAnswer == 0)
            m_dialogFirstAnswer = now;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_protocols;
    xcb_atom_t m_ping;
    std::thread m_thread;
    std::atomic<bool> m_stop {false};
    std::mutex m_mutex;
    xcb_window_t m_window = 0;
    xcb_window_t m_dialog = 0;
    struct Ping
    {
        qint64 sent;
        xcb_window_t window;
    };
    std::map<quint32, Ping> m_sent; // the pings not answered yet
    std::vector<xcb_window_t> m_maps;
    int m_popups = 0;
    std::vector<qint64> m_waitsSinceMark;
    qint64 m_lastAnsweredSent = 0;
    qint64 m_longest = 0;
    qint64 m_markedAt = 0;
    qint64 m_longestSinceMark = 0;
    qint64 m_dialogFirstAnswer = 0;
    qint64 m_slowAnswerAt = 0;
};

// ---- The parent: the X server, the folders, the rounds.

struct Measure
{
    double dialog = 0; // seconds from the click until the dialog answered
    double written = 0; // seconds from Enter until the command returned
    double reference = 0; // the text's own build and write, for Enregistrer
    double pause = 0; // milliseconds, from the click on
    double writePause = 0; // milliseconds, from Enter on
    double openMegabytes = 0;
    double afterMegabytes = 0;
    // With the subfolders: the listing before the command.
    double listing = 0; // seconds from Enter on the menu's entry until the rows were painted
    double listingPause = 0; // milliseconds, from Enter on
    std::vector<double> listingWaits; // milliseconds, the wait of each ping sent meanwhile
};

class TBench
{
public:
    // The program runs under `taskset -c` on the processors given, on those of the benchmark
    // where none are.
    explicit TBench(const QString &programProcessors)
        : m_programProcessors(programProcessors)
    {
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
        if (!m_server.waitForStarted() || !m_server.waitForReadyRead(30000)) {
            std::fprintf(stderr, "Xvfb did not start\n");
            std::exit(1);
        }
        InterruptCleanup().process = pid_t(m_server.processId());
        m_display = ':' + m_server.readLine().trimmed();
        m_pinger.emplace(m_display);
        m_environment = FrenchEnvironment();
        m_environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    ~TBench()
    {
        m_pinger.reset();
        m_server.terminate();
        m_server.waitForFinished(5000);
        InterruptCleanup().process = 0;
    }
    Q_DISABLE_COPY(TBench)

    // The command on the folder's rows; with treeFiles, the folder is a tree of that many files,
    // listed with its subfolders from the tree's context menu first.
    std::optional<Measure> run(
        const QString &folder, const CommandInfo &command, const QString &out, int treeFiles)
    {
        QProcess child;
        child.setProcessEnvironment(m_environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments {
            QStringLiteral("--child"), folder, QString::fromLatin1(command.name)};
        if (treeFiles > 0)
            arguments.append(QString::number(treeFiles));
        if (m_programProcessors.isEmpty()) {
            child.start(QCoreApplication::applicationFilePath(), arguments);
        } else {
            child.start(QStringLiteral("taskset"),
                QStringList {QStringLiteral("-c"), m_programProcessors,
                    QCoreApplication::applicationFilePath()}
                    + arguments);
        }
        Measure measure;
        if (treeFiles > 0 && !listTree(child, measure)) {
            std::fprintf(stderr, "%s: the window did not list the tree\n", command.name);
            child.kill();
            child.waitForFinished(-1);
            return std::nullopt;
        }
        const QList<QByteArray> ready = readLine(child).split(' ');
        if (ready.size() != 4 || ready.at(0) != "ready") {
            std::fprintf(stderr, "%s: the window did not list the folder\n", command.name);
            return std::nullopt;
        }
        const pid_t pid = pid_t(child.processId());
        m_pinger->watch(xcb_window_t(ready.at(1).toULong()));
        const long before = ProcKilobytes("VmRSS", QString::number(pid));
        ResetPeakOf(pid);

        const qint64 click = MonotonicNs();
        xdotool({QStringLiteral("mousemove"), QString::fromLatin1(ready.at(2)),
            QString::fromLatin1(ready.at(3)), QStringLiteral("click"), QStringLiteral("1")});
        const xcb_window_t dialog = waitForDialog();
        m_pinger->watchDialog(dialog);
        while (!m_pinger->dialogSteady() && MonotonicNs() - click < SettleAtMostNs)
            QThread::msleep(5);
        measure.dialog = double(m_pinger->dialogFirstAnswer() - click) / 1e9;
        measure.openMegabytes
            = double(ProcKilobytes("VmHWM", QString::number(pid)) - before) / 1024.0;

        const QString window = QString::number(dialog);
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        if (command.typed) {
            xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                QStringLiteral("ctrl+a")});
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("2"),
                out + QLatin1Char('/') + QLatin1String(command.typed)});
        }
        const qint64 enter = MonotonicNs();
        m_pinger->mark();
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        const QList<QByteArray> done = readLine(child).split(' ');
        if (done.size() != 2 || done.at(0) != "done")
            return std::nullopt;
        measure.written = double(done.at(1).toLongLong() - enter) / 1e9;
        measure.pause = m_pinger->longestPauseMs(false);
        measure.writePause = m_pinger->longestPauseMs(true);
        measure.afterMegabytes
            = double(ProcKilobytes("VmRSS", QString::number(pid)) - before) / 1024.0;
        const bool text = command.typed && QByteArray(command.typed).endsWith(".txt");
        child.write(text ? "reference\n" : "quit\n");
        if (text) {
            const QList<QByteArray> reference = readLine(child).split(' ');
            measure.reference = reference.value(1).toDouble();
        }
        child.waitForFinished(-1);
        // A name that did not reach the dialog would have timed nothing.
        if (command.typed
            && QFileInfo(out + QLatin1Char('/') + QLatin1String(command.typed)).size() == 0) {
            std::fprintf(stderr, "%s: nothing was written\n", command.name);
            return std::nullopt;
        }
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        return measure;
    }

private:
    // A line the child tells; an empty one where it tells none within that time.
    static QByteArray readLine(QProcess &child, int timeoutMs = -1)
    {
        while (!child.canReadLine()) {
            if (!child.waitForReadyRead(timeoutMs))
                return QByteArray();
        }
        return child.readLine().trimmed();
    }

    // The tree listed with its subfolders as a user asks for it: a right click on its node in
    // the folder tree, then Down, Down and Enter on the menu's second entry ("Lister avec les
    // sous-dossiers"), timed and its pauses taken from Enter until the rows are painted.
    bool listTree(QProcess &child, Measure &measure)
    {
        const QList<QByteArray> node = readLine(child).split(' ');
        if (node.size() != 4 || node.at(0) != "tree")
            return false;
        m_pinger->watch(xcb_window_t(node.at(1).toULong()));
        xdotool({QStringLiteral("mousemove"), QString::fromLatin1(node.at(2)),
            QString::fromLatin1(node.at(3)), QStringLiteral("click"), QStringLiteral("3")});
        if (!WaitFor([this] { return m_pinger->popups() > 0; }))
            return false;
        // Keys pressed before the menu has taken the keyboard would go to the tree.
        const qint64 shown = MonotonicNs();
        if (!WaitFor([this, shown] { return m_pinger->answeredSince(shown); }))
            return false;
        xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down")});
        const qint64 enter = MonotonicNs();
        m_pinger->mark();
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        // Ten minutes: a wrong entry chosen lists nothing.
        const QList<QByteArray> listed = readLine(child, 600000).split(' ');
        if (listed.size() != 2 || listed.at(0) != "listed")
            return false;
        measure.listing = double(listed.at(1).toLongLong() - enter) / 1e9;
        measure.listingPause = m_pinger->longestPauseMs(true);
        measure.listingWaits = m_pinger->waitsSinceMarkMs();
        return true;
    }

    // Waits for the condition, a minute at most; answers whether it came.
    template<typename Condition> static bool WaitFor(Condition condition)
    {
        const qint64 from = MonotonicNs();
        while (!condition()) {
            if (MonotonicNs() - from > SettleAtMostNs)
                return false;
            QThread::msleep(1);
        }
        return true;
    }

    static void ResetPeakOf(pid_t pid)
    {
        QFile refs(QStringLiteral("/proc/%1/clear_refs").arg(pid));
        if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
            std::fprintf(stderr, "cannot reset the child's peak memory\n");
    }

    void xdotool(const QStringList &arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(m_environment);
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished(-1);
    }

    xcb_window_t waitForDialog()
    {
        for (;;) {
            if (const std::optional<xcb_window_t> window = m_pinger->mapped())
                return *window;
            QThread::msleep(1);
        }
    }

    QString m_programProcessors;
    QProcess m_server;
    QByteArray m_display;
    std::optional<TPinger> m_pinger;
    QProcessEnvironment m_environment;
};

bool HasDefaultPrinter()
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-d")});
    return lpstat.waitForFinished(10000) && lpstat.exitCode() == 0
        && lpstat.readAllStandardOutput().contains(':');
}

int Rounds(const QStringList &arguments)
{
    const int at = int(arguments.indexOf(QStringLiteral("--rounds")));
    return at >= 0 && at + 1 < arguments.size() ? std::max(1, arguments.at(at + 1).toInt()) : 3;
}

template<typename Field> double MedianOf(const std::vector<Measure> &measures, Field field)
{
    std::vector<double> values;
    for (const Measure &measure : measures)
        values.push_back(measure.*field);
    return values.empty() ? 0 : Median(values);
}

// The value under which that share of the values lie (0.5 the median, 0.99 the 99th centile).
double Centile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

// The listings of a tree made before each command: their time and pauses.
void PrintListings(int files, const std::vector<std::vector<Measure>> &measures, double stolen)
{
    std::vector<Measure> listings;
    for (const std::vector<Measure> &taken : measures)
        listings.insert(listings.end(), taken.begin(), taken.end());
    std::vector<double> waits;
    double longest = 0;
    for (const Measure &listing : listings) {
        waits.insert(waits.end(), listing.listingWaits.begin(), listing.listingWaits.end());
        longest = std::max(longest, listing.listingPause);
    }
    const auto over
        = std::count_if(waits.begin(), waits.end(), [](double wait) { return wait > 20; });
    std::printf("%9s %7s %10s %20s %15s %9s %9s %9s %12s %8s\n", "fichiers", "listes", "liste (s)",
        "pause max méd. (ms)", "pause max (ms)", "att. p50", "att. p90", "att. p99", "> 20 ms (%)",
        "vol (%)");
    std::printf("%9d %7zu %10.3f %20.1f %15.1f %9.1f %9.1f %9.1f %12.2f %8.1f\n", files,
        listings.size(), MedianOf(listings, &Measure::listing),
        MedianOf(listings, &Measure::listingPause), longest, Centile(waits, 0.5),
        Centile(waits, 0.9), Centile(waits, 0.99),
        waits.empty() ? 0.0 : 100.0 * double(over) / double(waits.size()), stolen);
    std::printf("arbre de %d fichiers : pause max %.1f ms (cible 20)\n", files, longest);
}

int Compare(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    UseCNumberNotation();
    QTemporaryDir work;
    RemoveOnInterrupt(work.path());
    const QStringList arguments = QCoreApplication::arguments();
    const int rounds = Rounds(arguments);
    const bool tree = arguments.contains(QStringLiteral("--tree"));
    // A million rows on paper are no user's step: Imprimer is left out for a tree.
    const bool printing = !tree && HasDefaultPrinter();
    if (!tree && !printing)
        std::printf("Imprimer : aucune imprimante par défaut, ligne sautée\n");
    const int commands = printing ? int(std::size(Commands)) : int(std::size(Commands)) - 1;
    // The benchmark, its X server and xdotool on the processors the program is not given.
    const TProcessorSplit processors = SplitProcessors(CpusOption(arguments));
    QString programProcessors;
    if (CPU_COUNT(&processors.others) > 0) {
        sched_setaffinity(0, sizeof processors.others, &processors.others);
        programProcessors = QString::fromStdString(ProcessorList(processors.first));
        std::printf("processeurs du programme : %s ; du banc et de Xvfb : %s\n",
            ProcessorList(processors.first).c_str(), ProcessorList(processors.others).c_str());
    }
    TBench bench(programProcessors);
    const QString out = work.filePath(QStringLiteral("sortie"));
    QDir().mkpath(out);
    for (const int files :
        SizesOption(arguments, QStringLiteral("--files"), tree ? "1000000" : "100000")) {
        const QString folder = work.filePath(
            QStringLiteral("%1-%2").arg(QLatin1String(tree ? "arbre" : "dossier")).arg(files));
        if (tree)
            MakeTree(folder, files, TreeFolders, MakeFolder);
        else
            MakeFolder(folder, files);
        std::vector<std::vector<Measure>> measures(std::size(Commands));
        const ProcessorTicks start = ReadProcessorTicks();
        for (int round = 0; round < rounds; ++round) {
            for (int i = 0; i < commands; ++i) {
                const int command = (i + round) % commands;
                if (const std::optional<Measure> measure
                    = bench.run(folder, Commands[command], out, tree ? files : 0))
                    measures[std::size_t(command)].push_back(*measure);
            }
        }
        const double stolen = StolenPercent(start, ReadProcessorTicks());
        if (tree)
            PrintListings(files, measures, stolen);
        std::printf("%9s %-12s %13s %12s %13s %15s %17s %14s %13s %8s\n", "fichiers", "commande",
            "dialogue (s)", "écriture (s)", "réf. .TXT (s)", "pause max (ms)", "dont écriture (ms)",
            "mém. ouv. (Mo)", "mém. après (Mo)", "vol (%)");
        for (int command = 0; command < commands; ++command) {
            const std::vector<Measure> &taken = measures[std::size_t(command)];
            double pause = 0;
            double writePause = 0;
            for (const Measure &measure : taken) {
                pause = std::max(pause, measure.pause);
                writePause = std::max(writePause, measure.writePause);
            }
            std::printf("%9d %-12s %13.3f %12.3f %13.3f %15.1f %17.1f %14.1f %13.1f %8.1f\n", files,
                Commands[command].name, MedianOf(taken, &Measure::dialog),
                MedianOf(taken, &Measure::written), MedianOf(taken, &Measure::reference), pause,
                writePause, MedianOf(taken, &Measure::openMegabytes),
                MedianOf(taken, &Measure::afterMegabytes), stolen);
        }
        const double text = MedianOf(measures[0], &Measure::written);
        std::printf("%d fichiers : .TXT %.2f fois sa référence (cible 1,5), HTML %.2f fois le "
                    ".TXT (cible 2)\n",
            files, text / std::max(1e-9, MedianOf(measures[0], &Measure::reference)),
            MedianOf(measures[1], &Measure::written) / std::max(1e-9, text));
        std::fflush(stdout);
        QDir(folder).removeRecursively();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (PrintedUsage(argc, argv, Usage))
        return 0;
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--child") == 0) {
        for (const CommandInfo &command : Commands) {
            if (std::strcmp(argv[3], command.name) == 0)
                return Child(argc, argv, QString::fromLocal8Bit(argv[2]), command,
                    argc == 5 ? std::atoi(argv[4]) : 0);
        }
        return 2;
    }
    return Compare(argc, argv);
}
