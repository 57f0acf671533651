#pragma once

// What the benchmark programs measure with: wall time, medians, and this process's memory.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// How long a job takes, in seconds.
template<typename Job> double Seconds(Job &&job)
{
    QElapsedTimer clock;
    clock.start();
    job();
    return double(clock.nsecsElapsed()) / 1e9;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A field of a process's /proc/PID/status given in kilobytes ("VmRSS", "VmHWM"), this process's
// unless another is named; 0 when it cannot be read.
inline long ProcKilobytes(const char *field, const QString &process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Prints the usage on standard output when --help or -h is among the arguments; answers whether
// it did.
inline bool PrintedUsage(int argc, char **argv, const char *usage)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return true;
        }
    }
    return false;
}

// The sizes an option gives, as in --files 100000,1000000; the fallback's without it.
inline std::vector<int> SizesOption(
    const QStringList &arguments, const QString &option, const char *fallback)
{
    std::vector<int> sizes;
    const int at = int(arguments.indexOf(option));
    const QString list = at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1)
                                                              : QString::fromLatin1(fallback);
    for (const QString &size : list.split(QLatin1Char(',')))
        sizes.push_back(size.toInt());
    return sizes;
}

// A new file of a folder the benchmark makes, opened for writing; the benchmark ends, saying why,
// where it cannot be made.
inline int NewFile(const QByteArray &name)
{
    const int fd = open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        std::perror(name.constData());
        std::exit(1);
    }
    return fd;
}

// Closes the index-th file of a folder, written at its own time, as a user's files are: a
// little under an hour before the one before it.
inline void CloseAsWrittenAt(int fd, qint64 newest, int index)
{
    const timespec times[2] = {{newest - index * 3559L, 0}, {newest - index * 3559L, 0}};
    futimens(fd, times);
    close(fd);
}

// The processors' time since boot, from /proc/stat, in clock ticks: all of it, and what the
// host of a virtual machine gave to others meanwhile ("steal").
struct ProcessorTicks
{
    long long all = 0;
    long long stolen = 0;
};

inline ProcessorTicks ReadProcessorTicks()
{
    ProcessorTicks ticks;
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return ticks;
    const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
    // "cpu user nice system idle iowait irq softirq steal guest guest_nice"
    for (qsizetype i = 1; i < fields.size() && i <= 8; ++i)
        ticks.all += fields.at(i).toLongLong();
    if (fields.size() > 8)
        ticks.stolen = fields.at(8).toLongLong();
    return ticks;
}

// The share of the processors' time the host kept between two readings, in percent: figures
// taken while it was high were taken on a slower machine, unevenly.
inline double StolenPercent(const ProcessorTicks &from, const ProcessorTicks &to)
{
    const long long all = to.all - from.all;
    return all > 0 ? 100.0 * double(to.stolen - from.stolen) / double(all) : 0;
}

// Makes the peak resident size (VmHWM) start again from the present one.
inline void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        qFatal("cannot reset the peak resident size");
}

// What an interrupted benchmark leaves behind: its folders of many files, and a process of its
// own (an X server) to end. Kept in plain memory, since a signal's handler may not allocate.
struct TInterruptCleanup
{
    static constexpr int Folders = 4;
    char folders[Folders][4096] = {};
    pid_t process = 0;
};

inline TInterruptCleanup &InterruptCleanup()
{
    static TInterruptCleanup cleanup;
    return cleanup;
}

// Removes the folders and ends the process, then dies of the signal as it would have: only
// calls that a signal's handler may make (fork, exec, wait, kill).
inline void CleanUpAndDie(int signal)
{
    TInterruptCleanup &cleanup = InterruptCleanup();
    if (cleanup.process > 0)
        kill(cleanup.process, SIGTERM);
    for (const char *folder : cleanup.folders) {
        if (folder[0] == '\0')
            continue;
        const pid_t remover = fork();
        if (remover == 0) {
            execlp("rm", "rm", "-rf", "--", folder, static_cast<char *>(nullptr));
            _exit(127);
        }
        if (remover > 0)
            waitpid(remover, nullptr, 0);
    }
    std::signal(signal, SIG_DFL);
    raise(signal);
}

// Removes the folder, and what was named before, when the benchmark is interrupted (SIGINT,
// SIGTERM, SIGHUP): a million files left in /tmp fill it for the next run.
inline void RemoveOnInterrupt(const QString &folder)
{
    TInterruptCleanup &cleanup = InterruptCleanup();
    for (char *slot : cleanup.folders) {
        if (slot[0] != '\0')
            continue;
        const QByteArray path = QFile::encodeName(folder);
        std::strncpy(slot, path.constData(), sizeof cleanup.folders[0] - 1);
        break;
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, CleanUpAndDie);
}

// A French user's environment (LANG=fr_FR.UTF-8), for the program, and for a French `ls`
// printed beside the C one, which then sorts names by the French collation as the program does.
// Where the system has no French locale compiled, one is compiled for the benchmark alone
// (localedef, from the locales package) and found through LOCPATH; failing that, the peer
// sorts byte by byte, and the benchmark says so.
inline QProcessEnvironment FrenchEnvironment()
{
    static const QProcessEnvironment environment = [] {
        QProcessEnvironment french = QProcessEnvironment::systemEnvironment();
        french.insert(QStringLiteral("LANG"), QStringLiteral("fr_FR.UTF-8"));
        french.remove(QStringLiteral("LC_ALL"));
        if (const locale_t installed = newlocale(LC_ALL_MASK, "fr_FR.UTF-8", locale_t(nullptr))) {
            freelocale(installed);
            return french;
        }
        static QTemporaryDir locales;
        RemoveOnInterrupt(locales.path());
        const int compiled = QProcess::execute(QStringLiteral("localedef"),
            {QStringLiteral("-i"), QStringLiteral("fr_FR"), QStringLiteral("-f"),
                QStringLiteral("UTF-8"), locales.filePath(QStringLiteral("fr_FR.UTF-8"))});
        if (compiled == 0)
            french.insert(QStringLiteral("LOCPATH"), locales.path());
        else
            std::fprintf(stderr, "fr_FR.UTF-8 cannot be compiled here: ls sorts byte by byte\n");
        return french;
    }();
    return environment;
}

// The C locale's environment, where `ls` compares names byte by byte: the harsher peer.
inline QProcessEnvironment CEnvironment()
{
    QProcessEnvironment c = QProcessEnvironment::systemEnvironment();
    c.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return c;
}

// Processor time, user and system, in seconds: of this process's waited-for children
// (RUSAGE_CHILDREN), of this process (RUSAGE_SELF) or of the calling thread (RUSAGE_THREAD).
inline double ProcessorSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto seconds
        = [](const timeval &time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A run of a peer command: its wall time and its processor time, in seconds.
struct TimedRun
{
    double seconds = 0;
    double processor = 0;
};

// `ls -l FOLDER > /dev/null` in the environment given (the C locale's by default); `ls -lR`
// with options {"-lR"}.
inline TimedRun LsRun(const QString &folder,
    const QProcessEnvironment &environment = CEnvironment(),
    const QStringList &options = {QStringLiteral("-l")})
{
    QProcess ls;
    ls.setProcessEnvironment(environment);
    ls.setStandardOutputFile(QProcess::nullDevice());
    TimedRun run;
    const double processorBefore = ProcessorSeconds(RUSAGE_CHILDREN);
    run.seconds = Seconds([&] {
        ls.start(QStringLiteral("ls"), options + QStringList {folder});
        ls.waitForFinished(-1);
    });
    run.processor = ProcessorSeconds(RUSAGE_CHILDREN) - processorBefore;
    return run;
}

// How long `ls -l FOLDER > /dev/null` takes in the C locale.
inline double LsSeconds(const QString &folder)
{
    return LsRun(folder).seconds;
}

// Figures are printed and read back in the C locale's notation, whatever the environment's
// locale: Qt sets the C library's from the environment, and a French child would write "0,5"
// for a parent that reads "0.5". Called once the application object exists.
inline void UseCNumberNotation()
{
    std::setlocale(LC_NUMERIC, "C");
}
