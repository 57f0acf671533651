// Times the command without a window, `listorama --text FOLDER > /dev/null`, against
// `ls -l FOLDER > /dev/null` on the same folder in the same run, both in the C locale (as a
// script under cron runs them), with every processor and on two (`taskset -c 0,1` on both
// sides); rounds alternate the two commands and the figures are medians. The command's peak
// memory (the child's maximum resident size, less that of an empty folder's listing) is given
// per row: the rows are held, the text is streamed out.
//
//   bench_command [--files N[,N...]] [--rounds R]   (default 100000, 5 rounds)

#include "benchmeasure.h"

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    UseCNumberNotation();
    const std::vector<int> sizes
        = SizesOption(application.arguments(), QStringLiteral("--files"), "100000");
    const int rounds
        = SizesOption(application.arguments(), QStringLiteral("--rounds"), "5").front();
    QTemporaryDir scratch;
    const QString empty = scratch.filePath(QStringLiteral("vide"));
    QDir().mkpath(empty);

    std::printf("%-10s %-8s %12s %10s %7s %12s %8s\n", "fichiers", "cpu", "listorama (s)",
        "ls -l (s)", "ratio", "octets/ligne", "vol (%)");
    for (const int files : sizes) {
        const QString folder = scratch.filePath(QStringLiteral("dossier-%1").arg(files));
        MakeFolder(folder, files);
        const std::string path = QFile::encodeName(folder).toStdString();
        for (const std::vector<std::string> &processors :
            {std::vector<std::string> {}, std::vector<std::string> {"taskset", "-c", "0,1"}}) {
            const std::vector<std::string> ls = Command(processors, {"ls", "-l", path});
            const std::vector<std::string> text = Command(processors, {Program, "--text", path});
            const long emptyPeak = RunToNull(
                Command(processors, {Program, "--text", QFile::encodeName(empty).toStdString()}))
                                       .peakKilobytes;
            RunToNull(ls); // the same warm caches for both
            std::vector<double> lsSeconds, textSeconds, ratios, memory;
            const ProcessorTicks start = ReadProcessorTicks();
            for (int round = 0; round < rounds; ++round) {
                const Ran lsRan = RunToNull(ls);
                const Ran textRan = RunToNull(text);
                lsSeconds.push_back(lsRan.seconds);
                textSeconds.push_back(textRan.seconds);
                ratios.push_back(textRan.seconds / lsRan.seconds);
                memory.push_back(double(textRan.peakKilobytes - emptyPeak) * 1024.0 / files);
            }
            std::printf("%-10d %-8s %12.3f %10.3f %7.2f %12.0f %8.1f\n", files,
                processors.empty() ? "tous" : "0,1", Median(textSeconds), Median(lsSeconds),
                Median(ratios), Median(memory), StolenPercent(start, ReadProcessorTicks()));
            std::fflush(stdout);
        }
    }
    return 0;
}
