// Times the folder listing on folders of many files against `ls -l` on the same folders, in
// the same run, and prints per folder: the listing time (a double click on the folder in the
// tree, through the main window's handler, until its rows are in the list in order), the time
// of `ls -l FOLDER > /dev/null`, their ratio, the peak memory per row and the longest interval
// between two rounds of waiting events during the listing. The folders: all ".txt", twenty
// mixed extensions, and no extension at all with text, shell-script and binary contents; each
// file written at its own time. Times are the median of three runs, the pause the longest.
//
//   bench_scan [--files N[,N...]]   (default 100000; e.g. --files 100000,1000000, which also
//                                    prints how many times longer the larger folders took)
//
// Each listing runs in a child process of its own (bench_scan --list FOLDER), so that its
// memory is measured from the empty program up: the window shown, and a first listing of a few
// files made and cleared, which loads what every listing shares (name rules, collation, icons).

#include "benchmeasure.h"
#include "startup.h"
#include "tlistview.h"
#include "tprincipalform.h"
#include "tshelltreeview.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Repeats = 3;

const char *const MixedExtensions[] = {"txt", "pdf", "jpg", "png", "c", "h", "cpp", "html", "mp3",
    "zip", "tar.gz", "odt", "docx", "py", "sh", "xyz", "dat", "bak", "log", "json"};

// Contents of the files without extension: the listing must not read them, whatever they hold.
const QByteArray Contents[]
    = {QByteArrayLiteral("une ligne de texte\n"), QByteArrayLiteral("#!/bin/sh\necho bonjour\n"),
        QByteArray("\x7f"
                   "ELF\x02\x01\x01\x00\x00\x00",
            10)};

struct Folder
{
    const char *name;
    QString (*fileName)(int index);
    bool withContents;
};

QString TextName(int index)
{
    return QStringLiteral("fichier_%1.txt").arg(index, 7, 10, QLatin1Char('0'));
}

QString MixedName(int index)
{
    const int kinds = int(std::size(MixedExtensions));
    return QStringLiteral("Document %1.%2")
        .arg(index)
        .arg(QLatin1String(MixedExtensions[index % kinds]));
}

QString BareName(int index)
{
    return QStringLiteral("donnees%1").arg(index);
}

const Folder Folders[] = {
    {"txt", TextName, false},
    {"mixte", MixedName, false},
    {"sans-extension", BareName, true},
};

// Files as a user has them: each written at its own time, a little under an hour apart.
void MakeFolder(const QString &path, const Folder &folder, int files)
{
    QDir().mkpath(path);
    const qint64 newest = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < files; ++i) {
        const QByteArray name = QFile::encodeName(path + QLatin1Char('/') + folder.fileName(i));
        const int fd = open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            std::perror(name.constData());
            std::exit(1);
        }
        const QByteArray &content = Contents[i % int(std::size(Contents))];
        if (folder.withContents && write(fd, content.constData(), std::size_t(content.size())) < 0)
            std::perror(name.constData());
        const timespec times[2] = {{newest - i * 3559L, 0}, {newest - i * 3559L, 0}};
        futimens(fd, times);
        close(fd);
    }
}

double LsSeconds(const QString &folder)
{
    return Seconds([&] {
        QProcess::execute(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("ls -l \"$0\" > /dev/null"), folder});
    });
}

struct Listing
{
    double seconds = 0;
    double bytesPerRow = 0;
    double longestRoundGap = 0; // milliseconds
    int rows = 0;
};

Listing ListInChild(const QString &folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--list"), folder});
    child.waitForFinished(-1);
    Listing listing;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %d", &listing.seconds,
            &listing.bytesPerRow, &listing.longestRoundGap, &listing.rows)
        != 4) {
        std::fprintf(stderr, "the listing of %s failed\n", qPrintable(folder));
        std::exit(1);
    }
    return listing;
}

bool InOrder(TListView *list)
{
    const QCollator collator {QLocale()};
    for (int i = 1; i < list->count(); ++i) {
        if (collator.compare(list->item(i - 1).Caption, list->item(i).Caption) > 0)
            return false;
    }
    return true;
}

// A listing of a few files, one of each kind, then "Effacer": what the program loads once for
// every listing (the name rules, the collation, the icon theme) is then part of the empty
// program, and what the big listing adds is what its rows cost.
void WarmUp(TPrincipalForm &form, const QString &folder)
{
    QTemporaryDir few;
    for (const Folder &kind : Folders)
        MakeFolder(few.path(), kind, 1);
    form.ShellTreeView1->selectPath(few.path());
    emit form.ShellTreeView1->dblClick();
    form.Image17Click();
    form.ShellTreeView1->selectPath(folder);
}

// The child: one listing through the main window's double-click handler, measured.
int ListOnce(int argc, char **argv, const QString &folder)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    PrepareApplication(application);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TPrincipalForm form;
    form.show();
    WarmUp(form, folder);
    if (form.ShellTreeView1->Path() != folder)
        return 1;
    QCoreApplication::processEvents();

    // A zero timer fires once in every round of waiting events.
    QElapsedTimer clock;
    qint64 lastRound = 0;
    qint64 longestGap = 0;
    QTimer rounds;
    QObject::connect(&rounds, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.nsecsElapsed() - lastRound);
        lastRound = clock.nsecsElapsed();
    });
    rounds.start(0);

    const long emptyKilobytes = ProcKilobytes("VmRSS");
    ResetPeak();

    clock.start();
    emit form.ShellTreeView1->dblClick();
    const qint64 elapsed = clock.nsecsElapsed();
    longestGap = std::max(longestGap, elapsed - lastRound);
    rounds.stop();

    // The rows as drawn count too.
    form.ListView1->viewport()->repaint();
    QCoreApplication::processEvents();
    const long peakKilobytes = ProcKilobytes("VmHWM");
    const int rows = form.ListView1->count();
    if (!InOrder(form.ListView1))
        return 2;
    std::printf("%.4f %.1f %.2f %d\n", double(elapsed) / 1e9,
        rows ? double(peakKilobytes - emptyKilobytes) * 1024.0 / rows : 0.0,
        double(longestGap) / 1e6, rows);
    return 0;
}

std::vector<int> Sizes(const QStringList &arguments)
{
    std::vector<int> sizes;
    const int at = int(arguments.indexOf(QStringLiteral("--files")));
    const QString list
        = at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QStringLiteral("100000");
    for (const QString &size : list.split(QLatin1Char(',')))
        sizes.push_back(size.toInt());
    return sizes;
}

int Compare(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir work;
    std::printf("%-16s %9s %10s %10s %7s %11s %13s\n", "dossier", "fichiers", "liste (s)",
        "ls -l (s)", "ratio", "octets/ligne", "pause max (ms)");
    std::vector<std::vector<double>> timesBySize;
    for (int files : Sizes(QCoreApplication::arguments())) {
        std::vector<double> times;
        for (const Folder &folder : Folders) {
            const QString path
                = work.filePath(QStringLiteral("%1-%2").arg(QLatin1String(folder.name)).arg(files));
            MakeFolder(path, folder, files);
            LsSeconds(path); // the same warm caches for both
            std::vector<double> ls, scan, memory, gap;
            int rows = 0;
            for (int i = 0; i < Repeats; ++i) {
                ls.push_back(LsSeconds(path));
                const Listing listing = ListInChild(path);
                scan.push_back(listing.seconds);
                memory.push_back(listing.bytesPerRow);
                gap.push_back(listing.longestRoundGap);
                rows = listing.rows;
            }
            const double scanSeconds = Median(scan);
            const double lsSeconds = Median(ls);
            std::printf("%-16s %9d %10.3f %10.3f %7.2f %11.0f %13.1f\n", folder.name, rows,
                scanSeconds, lsSeconds, scanSeconds / lsSeconds, Median(memory),
                *std::max_element(gap.begin(), gap.end()));
            std::fflush(stdout);
            times.push_back(scanSeconds);
            QDir(path).removeRecursively();
        }
        timesBySize.push_back(times);
    }
    const std::vector<int> sizes = Sizes(QCoreApplication::arguments());
    for (std::size_t s = 1; s < sizes.size(); ++s) {
        for (std::size_t f = 0; f < std::size(Folders); ++f)
            std::printf("%s: %d fichiers / %d fichiers: %.2f fois le temps\n", Folders[f].name,
                sizes[s], sizes[0], timesBySize[s][f] / timesBySize[0][f]);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0)
        return ListOnce(argc, argv, QString::fromLocal8Bit(argv[2]));
    return Compare(argc, argv);
}
