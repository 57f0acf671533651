// The program's start-up against a minimal Qt Widgets window of this benchmark's own, on an Xvfb
// server of its own, in alternate rounds: prints the medians, for each, of the time from exec
// to its window being mapped (MapNotify on the root window) and to its first paint (the first
// Damage event on that window), and their ratios.
//
//   bench_startup [--rounds N] [--program PATH]   (default 15 rounds, of the listorama beside)
//   bench_startup --minimal      the peer: an empty QWidget shown, nothing else

#include <QApplication>
#include <QWidget>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Minimal(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}

// An Xvfb of the benchmark's own; its display number comes back through -displayfd.
struct TServer
{
    pid_t pid = -1;
    std::string display;

    bool start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                "-nolisten", "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char number[32] = {};
        ssize_t got = 0;
        while (got < ssize_t(sizeof number) - 1) {
            const ssize_t n = read(fds[0], number + got, sizeof number - 1 - std::size_t(got));
            if (n <= 0 || std::memchr(number, '\n', std::size_t(got + n)))
                break;
            got += n;
        }
        close(fds[0]);
        display = ":" + std::string(number, std::strcspn(number, "\n"));
        return display.size() > 1;
    }
    ~TServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

struct TStart
{
    double mapped;
    double painted;
};

class TWatcher
{
public:
    explicit TWatcher(const std::string &display)
        : m_connection(xcb_connect(display.c_str(), nullptr))
    {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        m_root = xcb_setup_roots_iterator(setup).data->root;
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &events);
        const xcb_query_extension_reply_t *damage
            = xcb_get_extension_data(m_connection, &xcb_damage_id);
        m_damageEvent = damage && damage->present ? damage->first_event : 0;
        std::free(xcb_damage_query_version_reply(m_connection,
            xcb_damage_query_version(
                m_connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        xcb_flush(m_connection);
    }
    ~TWatcher() { xcb_disconnect(m_connection); }
    bool usable() const { return !xcb_connection_has_error(m_connection) && m_damageEvent; }

    // Starts the program and times its window; the program is then ended.
    TStart time(const std::vector<std::string> &command, const std::string &display)
    {
        const double started = Now();
        const pid_t child = fork();
        if (child == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            std::vector<char *> arguments;
            for (const std::string &argument : command)
                arguments.push_back(const_cast<char *>(argument.c_str()));
            arguments.push_back(nullptr);
            execv(arguments[0], arguments.data());
            _exit(127);
        }
        TStart start {0, 0};
        // Each top-level window is watched from its creation, before anything can be drawn in
        // it; the first paint is the first damage to the window mapped, once it is mapped.
        std::vector<xcb_damage_damage_t> damages;
        xcb_window_t mapped = 0;
        while (start.painted == 0) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(next(), &std::free);
            if (!event)
                break;
            const int type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event.get());
                damages.push_back(xcb_generate_id(m_connection));
                xcb_damage_create(m_connection, damages.back(), created->window,
                    XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(m_connection);
            } else if (type == XCB_MAP_NOTIFY && !mapped) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event.get());
                if (map->override_redirect)
                    continue;
                start.mapped = Now() - started;
                mapped = map->window;
            } else if (type == m_damageEvent + XCB_DAMAGE_NOTIFY && mapped) {
                const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event.get());
                if (damage->drawable == mapped)
                    start.painted = Now() - started;
            }
        }
        for (const xcb_damage_damage_t damage : damages)
            xcb_damage_destroy(m_connection, damage);
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        sync(); // the next start's events stand alone
        return start;
    }

private:
    xcb_generic_event_t *next()
    {
        pollfd fd {xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (true) {
            if (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
                return event;
            if (poll(&fd, 1, 10000) <= 0)
                return nullptr;
        }
    }
    // A round trip, then the events that came meanwhile are dropped.
    void sync()
    {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_queued_event(m_connection))
            std::free(event);
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    int m_damageEvent = 0;
};

const char *Option(int argc, char **argv, const char *name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--minimal") == 0)
        return Minimal(argc, argv);
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    self[length] = '\0';
    const std::string folder = std::string(self).substr(0, std::string(self).rfind('/'));
    TServer server;
    if (!server.start()) {
        std::fprintf(stderr, "Xvfb ne démarre pas\n");
        return 1;
    }
    TWatcher watcher(server.display);
    if (!watcher.usable()) {
        std::fprintf(stderr, "le serveur X n'offre pas l'extension DAMAGE\n");
        return 1;
    }
    setenv("LANG", "fr_FR.UTF-8", 1);
    const char *path = Option(argc, argv, "--program");
    const std::vector<std::string> program {path ? path : folder + "/listorama"};
    const char *rounds = Option(argc, argv, "--rounds");
    const std::vector<std::string> peer {self, "--minimal"};
    watcher.time(peer, server.display); // the fonts and libraries in the page cache for both
    watcher.time(program, server.display);
    std::vector<double> mapped, painted, peerMapped, peerPainted;
    for (int round = 0; round < (rounds ? std::max(1, std::atoi(rounds)) : 15); ++round) {
        const TStart ours = watcher.time(program, server.display);
        const TStart theirs = watcher.time(peer, server.display);
        mapped.push_back(ours.mapped);
        painted.push_back(ours.painted);
        peerMapped.push_back(theirs.mapped);
        peerPainted.push_back(theirs.painted);
    }
    std::printf("%-28s %12s %14s\n", "", "affichée (s)", "peinte (s)");
    std::printf("%-28s %12.4f %14.4f\n", "LISTORAMA", Median(mapped), Median(painted));
    std::printf(
        "%-28s %12.4f %14.4f\n", "fenêtre Qt minimale", Median(peerMapped), Median(peerPainted));
    std::printf("%-28s %12.2f %14.2f\n", "rapport", Median(mapped) / Median(peerMapped),
        Median(painted) / Median(peerPainted));
    return 0;
}
