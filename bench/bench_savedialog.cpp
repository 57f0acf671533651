// What a save dialog costs on a large folder, against Qt's own non-native dialog in the same run:
// from its making until it answers, the interface thread's longest pause while it reads, the
// time until its rows are all in, the memory it adds while open and what stays once closed.
//
//   bench_savedialog [--files 100000,1000000] [--runs 3] [--no-peer]
//
// The folder holds that many files, 1 in 12 a .txt and 1 in 12 a .html, as bench_scan's; the
// dialog lists the .txt files. Runs alternate between the two dialogs; the figures are medians,
// with the first opening on the folder on a row of its own.

#include "benchmeasure.h"
#include "startup.h"
#include "tapplication.h"
#include "tsavedialog.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <unistd.h>

namespace {

struct Figures
{
    double answers = 0; // seconds from its making until the event loop turns with it shown
    double longestPause = 0; // seconds, between two turns of the event loop, while it reads
    double complete = 0; // seconds until its rows are all in
    double openMegabytes = 0; // resident memory added, at its most, while open
    double closedMegabytes = 0; // resident memory added, once closed and freed memory returned
};

long Resident()
{
    return ProcKilobytes("VmRSS");
}

// Runs the event loop until done() holds, noting the longest gap between turns of a timer
// that asks to run every millisecond, and the most memory seen.
void Watch(const std::function<bool()> &done, Figures &figures, long base)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    long most = Resident();
    QEventLoop loop;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        figures.longestPause = std::max(figures.longestPause, double(now - last) / 1e9);
        last = now;
        most = std::max(most, Resident());
        if (done())
            loop.quit();
    });
    ticks.start(1);
    loop.exec();
    figures.openMegabytes = double(most - base) / 1024;
}

template<typename Dialog>
Figures Measure(const std::function<Dialog *()> &make, const std::function<bool(Dialog *)> &read)
{
    malloc_trim(0);
    const long base = Resident();
    Figures figures;
    QElapsedTimer clock;
    clock.start();
    Dialog *dialog = make();
    dialog->show();
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    while (!turned)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    figures.answers = double(clock.nsecsElapsed()) / 1e9;
    Watch([&] { return read(dialog); }, figures, base);
    figures.complete = double(clock.nsecsElapsed()) / 1e9;
    delete dialog;
    QCoreApplication::processEvents();
    malloc_trim(0);
    figures.closedMegabytes = double(Resident() - base) / 1024;
    return figures;
}

Figures OwnDialog(const QString &folder)
{
    return Measure<TSaveDialog>(
        [&] {
            auto *dialog = new TSaveDialog;
            dialog->setFilterEntry(
                QStringLiteral(" Fichiers Texte (*.TXT)"), QStringLiteral("*.txt"));
            dialog->setInitialDir(folder);
            return dialog;
        },
        [](TSaveDialog *dialog) { return !dialog->isReading(); });
}

Figures QtDialog(const QString &folder)
{
    bool loaded = false;
    return Measure<QFileDialog>(
        [&] {
            auto *dialog = new QFileDialog;
            dialog->setOption(QFileDialog::DontUseNativeDialog);
            dialog->setAcceptMode(QFileDialog::AcceptSave);
            dialog->setNameFilter(QStringLiteral("Fichiers Texte (*.txt)"));
            QObject::connect(dialog->findChild<QFileSystemModel *>(),
                &QFileSystemModel::directoryLoaded,
                [&](const QString &path) { loaded = loaded || path == folder; });
            dialog->setDirectory(folder);
            return dialog;
        },
        [&](QFileDialog *) { return loaded; });
}

// Made by system calls: a million files in seconds.
bool MakeFolder(const QString &folder, int files)
{
    const QByteArray base = QFile::encodeName(folder) + '/';
    for (int file = 0; file < files; ++file) {
        const char *extension = file % 12 == 0 ? ".txt" : file % 12 == 6 ? ".html" : ".dat";
        const QByteArray path = base + "fichier" + QByteArray::number(file) + extension;
        const int descriptor = open(path.constData(), O_CREAT | O_WRONLY, 0644);
        if (descriptor < 0)
            return false;
        close(descriptor);
    }
    return true;
}

QTemporaryDir *Folder = nullptr;

// An interrupted run removes its folder.
void Interrupted(int)
{
    if (Folder)
        Folder->remove();
    _exit(130);
}

void Print(const char *name, int files, const std::vector<Figures> &runs)
{
    const auto median = [&](double Figures::*field) {
        std::vector<double> values;
        for (const Figures &run : runs)
            values.push_back(run.*field);
        return Median(values);
    };
    std::printf("%-10s %9d %9.3f %9.3f %9.3f %9.1f %9.1f\n", name, files, median(&Figures::answers),
        median(&Figures::longestPause), median(&Figures::complete), median(&Figures::openMegabytes),
        median(&Figures::closedMegabytes));
}

} // namespace

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    // The program's own settings: its memory allocator's, its locale, Qt's French texts.
    PrepareApplication(application);
    QStringList sizes = {QStringLiteral("100000")};
    int runs = 3;
    bool peer = true;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--files") && i + 1 < arguments.size())
            sizes = arguments[++i].split(QLatin1Char(','));
        else if (arguments[i] == QLatin1String("--runs") && i + 1 < arguments.size())
            runs = std::max(1, arguments[++i].toInt());
        else if (arguments[i] == QLatin1String("--no-peer"))
            peer = false;
        else {
            std::printf(
                "bench_savedialog [--files 100000,1000000] [--runs 3] [--no-peer]\n"
                "Opens the save dialog and Qt's own on a folder of that many files (1 in 12\n"
                "a .txt) and prints, as medians: seconds until it answers, the longest\n"
                "pause of the interface thread, seconds until its rows are in, megabytes\n"
                "added while open and once closed.\n");
            return arguments[i] == QLatin1String("--help") ? 0 : 2;
        }
    }
    // What the first window of a process loads for good (fonts, style, icons, collation
    // data) is no cost of a dialog: an opening on an empty folder takes it first.
    {
        QTemporaryDir empty;
        OwnDialog(empty.path());
        if (peer)
            QtDialog(empty.path());
    }
    std::signal(SIGINT, Interrupted);
    std::signal(SIGTERM, Interrupted);
    std::printf("%-10s %9s %9s %9s %9s %9s %9s\n", "dialog", "files", "answers", "pause", "rows in",
        "open MB", "after MB");
    for (const QString &size : sizes) {
        QTemporaryDir folder;
        Folder = &folder;
        if (!MakeFolder(folder.path(), size.toInt())) {
            std::printf("could not make the folder\n");
            return 1;
        }
        std::vector<Figures> own, qt;
        const ProcessorTicks before = ReadProcessorTicks();
        for (int run = 0; run < runs; ++run) {
            own.push_back(OwnDialog(folder.path()));
            if (peer)
                qt.push_back(QtDialog(folder.path()));
        }
        // The first opening on the folder apart: what its reading leaves in the allocator's
        // hands, the next ones reuse.
        Print("  first", size.toInt(), {own.front()});
        Print("TSaveDialog", size.toInt(), own);
        if (peer) {
            Print("  first", size.toInt(), {qt.front()});
            Print("QFileDialog", size.toInt(), qt);
        }
        std::printf("(host's steal: %.1f %%)\n", StolenPercent(before, ReadProcessorTicks()));
        Folder = nullptr;
    }
    return 0;
}
