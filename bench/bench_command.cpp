// Times the command without a window, `listorama --text FOLDER > /dev/null`, against
// `ls -l FOLDER > /dev/null` on the same folder in the same run, both in the C locale (as a
// script under cron runs them), with every processor and on two (`taskset` on both sides, the
// first two processors the benchmark may use; --cpus N: on the first N alone); rounds
// alternate the commands and the figures are medians. The command's peak memory (the child's
// maximum resident size, less that of an empty folder's listing) is given per row: the rows are
// held, the text is streamed out. With --tree, a tree of 1,000,000 files in 10,000 folders three
// levels deep (benchtree.h's, as bench_scan --tree lists it in the window) is listed with its
// subfolders, `--text -R`, `--html -R` and `--csv -R`, against `ls -lR`.
//
//   bench_command [--files N[,N...]] [--rounds R] [--tree] [--cpus N] [--help]

#include "benchmeasure.h"
#include "benchtree.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const char *const Program = LISTORAMA_PROGRAM;

struct Ran
{
    double seconds = 0;
    long peakKilobytes = 0;
};

// Runs the command with its output to /dev/null in the C locale; its time and peak memory.
Ran RunToNull(const std::vector<std::string> &command)
{
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment {"LC_ALL=C", "LANG=C", "PATH=/usr/bin:/bin"};
    std::vector<char *> envp;
    for (const std::string &variable : environment)
        envp.push_back(const_cast<char *>(variable.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    Ran ran;
    pid_t child = 0;
    ran.seconds = Seconds([&] {
        if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            std::perror(argv[0]);
            std::exit(1);
        }
        int status = 0;
        rusage usage {};
        while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) { }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s failed\n", argv[0]);
            std::exit(1);
        }
        ran.peakKilobytes = usage.ru_maxrss;
    });
    posix_spawn_file_actions_destroy(&actions);
    return ran;
}

std::vector<std::string> Command(
    const std::vector<std::string> &processors, std::initializer_list<std::string> words)
{
    std::vector<std::string> command = processors;
    command.insert(command.end(), words);
    return command;
}

void MakeFolder(const QString &path, int files)
{
    QDir().mkpath(path);
    const qint64 newest = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < files; ++i) {
        const QByteArray name = QFile::encodeName(
            path + QStringLiteral("/Document %1.txt").arg(i, 7, 10, QLatin1Char('0')));
        const int fd = NewFile(name);
        CloseAsWrittenAt(fd, newest, i);
    }
}

// A command compared with the peer: its name in the table and its words after the program's.
struct TFormat
{
    const char *name;
    std::vector<std::string> words;
};

// The processors a row runs on: its name in the table and the words put before each command.
struct TProcessors
{
    std::string name;
    std::vector<std::string> prefix;
};

std::vector<TProcessors> ProcessorRows(const QStringList &arguments)
{
    const auto pinned = [](int wanted) {
        const TProcessorSplit split = SplitProcessors(wanted);
        const std::string list = ProcessorList(split.first);
        return CPU_COUNT(&split.others) == 0 ? TProcessors {"tous", {}}
                                             : TProcessors {list, {"taskset", "-c", list}};
    };
    const int wanted = CpusOption(arguments);
    if (wanted > 0)
        return {pinned(wanted)};
    return {pinned(0), pinned(2)};
}

std::vector<TFormat> Formats(bool tree)
{
    if (!tree)
        return {{"--text", {"--text"}}};
    return {{"--text -R", {"--text", "-R"}}, {"--html -R", {"--html", "-R"}},
        {"--csv -R", {"--csv", "-R"}}};
}

const char Usage[] = R"(Usage: bench_command [--files N[,N...]] [--rounds R] [--tree] [--cpus N]

Times `listorama --text FOLDER > /dev/null` against `ls -l FOLDER > /dev/null` on folders of N
files (default 100000), both in the C locale, in alternated rounds (default 5), and prints per
folder and processors the medians of: the program's time, that of `ls -l`, their ratio, the
program's peak memory a row above an empty folder's listing; and the host's steal meanwhile.
Rows with every processor, then with the first two (`taskset` on both sides).

With --tree: a tree of N files (default 1000000) in 10,000 folders three levels deep, listed
with its subfolders by `--text -R`, `--html -R` and `--csv -R` (their order turning from round
to round, default 3 rounds), against `ls -lR` in the C locale. Its folders are removed when it
ends or is interrupted.

  --files N[,N...]   the folders' (or trees') sizes, e.g. --files 100000,1000000
  --rounds R         rounds per size
  --tree             the trees of folders
  --cpus N           one row, the program and `ls` on the first N processors (`taskset`)
  --help             this text
)";

// What a row compares: the peer's command, and per format the program's on the folder and on an
// empty one (whose peak memory is taken off).
struct TRowCommands
{
    std::vector<std::string> ls;
    std::vector<std::vector<std::string>> listings;
    std::vector<long> emptyPeaks;
};

TRowCommands RowCommands(const TProcessors &processors, const std::vector<TFormat> &formats,
    const std::string &path, const std::string &emptyPath, bool tree)
{
    TRowCommands commands;
    commands.ls = Command(processors.prefix, {"ls", tree ? "-lR" : "-l", path});
    for (const TFormat &format : formats) {
        std::vector<std::string> listing = Command(processors.prefix, {Program});
        listing.insert(listing.end(), format.words.begin(), format.words.end());
        std::vector<std::string> ofEmpty = listing;
        ofEmpty.push_back(emptyPath);
        commands.emptyPeaks.push_back(RunToNull(ofEmpty).peakKilobytes);
        listing.push_back(path);
        commands.listings.push_back(listing);
    }
    return commands;
}

// The rounds of one row: `ls` then each format, their order turning; prints a line a format.
void MeasureRow(const TRowCommands &commands, const std::vector<TFormat> &formats,
    const std::string &processorsName, int files, int rounds)
{
    RunToNull(commands.ls); // the same warm caches for all
    std::vector<double> lsSeconds;
    std::vector<std::vector<double>> seconds(formats.size()), ratios(formats.size()),
        memory(formats.size());
    const ProcessorTicks start = ReadProcessorTicks();
    for (int round = 0; round < rounds; ++round) {
        const Ran lsRan = RunToNull(commands.ls);
        lsSeconds.push_back(lsRan.seconds);
        for (std::size_t i = 0; i < formats.size(); ++i) {
            const std::size_t f = (i + std::size_t(round)) % formats.size();
            const Ran ran = RunToNull(commands.listings[f]);
            seconds[f].push_back(ran.seconds);
            ratios[f].push_back(ran.seconds / lsRan.seconds);
            memory[f].push_back(
                double(ran.peakKilobytes - commands.emptyPeaks[f]) * 1024.0 / files);
        }
    }
    const double stolen = StolenPercent(start, ReadProcessorTicks());
    for (std::size_t f = 0; f < formats.size(); ++f) {
        std::printf("%-10d %-8s %-10s %12.3f %10.3f %7.2f %12.0f %8.1f\n", files,
            processorsName.c_str(), formats[f].name, Median(seconds[f]), Median(lsSeconds),
            Median(ratios[f]), Median(memory[f]), stolen);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (PrintedUsage(argc, argv, Usage))
        return 0;
    QCoreApplication application(argc, argv);
    UseCNumberNotation();
    const QStringList arguments = application.arguments();
    const bool tree = arguments.contains(QStringLiteral("--tree"));
    const std::vector<int> sizes
        = SizesOption(arguments, QStringLiteral("--files"), tree ? "1000000" : "100000");
    const int rounds = SizesOption(arguments, QStringLiteral("--rounds"), tree ? "3" : "5").front();
    const std::vector<TFormat> formats = Formats(tree);
    QTemporaryDir scratch;
    RemoveOnInterrupt(scratch.path());
    const QString empty = scratch.filePath(QStringLiteral("vide"));
    QDir().mkpath(empty);
    const std::string emptyPath = QFile::encodeName(empty).toStdString();

    std::printf("%-10s %-8s %-10s %12s %10s %7s %12s %8s\n", "fichiers", "cpu", "commande",
        "listorama (s)", tree ? "ls -lR (s)" : "ls -l (s)", "ratio", "octets/ligne", "vol (%)");
    for (const int files : sizes) {
        const QString folder = scratch.filePath(QStringLiteral("dossier-%1").arg(files));
        if (tree)
            MakeTree(folder, files, TreeFolders, MakeFolder);
        else
            MakeFolder(folder, files);
        const std::string path = QFile::encodeName(folder).toStdString();
        for (const TProcessors &processors : ProcessorRows(arguments)) {
            MeasureRow(RowCommands(processors, formats, path, emptyPath, tree), formats,
                processors.name, files, rounds);
        }
        QDir(folder).removeRecursively();
    }
    return 0;
}
