// Times the folder listing on folders of many files against `ls -l` on the same folders, in
// the same rounds, and prints per folder: the listing time (from a double click on the folder
// in the tree, sent to the tree as mouse events, until the rows are painted: the tree's
// expansion, the clearing of the rows before and the drawing of the new ones included), the
// time of `ls -l FOLDER > /dev/null` in the C locale (the harsher peer: names compared byte by
// byte) and the median of their ratios, the time of a French `ls -l` (LANG=fr_FR.UTF-8, the
// program's environment) for scale; the processor time of a listing (every thread, user and
// system), of `ls -l` in the C locale, and of the floor: the folder read by getdents64 with a
// statx of each entry, on one thread, nothing else; the peak memory per row above the empty
// program, the longest
// interval between two rounds of waiting events, and the share of the processors' time that
// the host of a virtual machine kept for others meanwhile ("vol", steal time: where it is high,
// the machine was slower, unevenly). Each round lists the folder twice in a row, so that the
// second listing clears the first's rows. The folders: all ".txt", twenty mixed extensions,
// and no extension at all with text, shell-script and binary contents; each file written at
// its own time. Then the slow mount: a folder of 20,000 files served through the tests'
// FUSE file system (slowfs, beside bench_scan: 200 µs per lookup and per attribute request,
// nothing cached), listed against `ls -l` on the same mount; skipped, with its
// reason, where FUSE can't be mounted.
//
// With --tree, the listing with the subfolders instead (the tree's "Lister avec les
// sous-dossiers") of a tree of 1,000,000 files in 10,000 folders three levels deep, against
// `ls -lR` in the C locale, then a tree of tiny folders (10,000 folders of two empty files,
// where the work is the hand-offs between the threads, not the files), then 20,000 files in 500
// folders on the slow mount.
//
//   bench_scan [--files N[,N...]] [--tree] [--cpus N] [--no-slow-mount] [--help]
//     --files: the folders' sizes (default 100000; e.g. --files 100000,1000000, which also
//              prints how many times longer the larger folders took); with --tree, the
//              trees' (default 1000000)
//     --tree:  the trees of folders
//     --no-slow-mount: leaves the slow mount out (its `ls -lR` takes minutes)
//     --cpus:  runs everything, the program and its peers, on the first N processors the
//              benchmark may use, as `taskset` would
//
// Each listing runs in a child process of its own (bench_scan --list FOLDER), so that its
// memory is measured from the empty program up: the window shown, and a first listing of a few
// files made and cleared, which loads what every listing shares (name rules, collation, icons).

#include "benchmeasure.h"
#include "benchtree.h"
#include "listingtexts.h"
#include "startup.h"
#include "t_estatusbar.h"
#include "tlistview.h"
#include "tprincipalform.h"
#include "tshelltreeview.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
        const int fd = NewFile(name);
        const QByteArray &content = Contents[i % int(std::size(Contents))];
        if (folder.withContents && write(fd, content.constData(), std::size_t(content.size())) < 0)
            std::perror(name.constData());
        CloseAsWrittenAt(fd, newest, i);
    }
}

constexpr int ListingsPerRound = 2;
constexpr int SlowMountFiles = 20000;
// The slow mount's tree: 40 files a folder.
constexpr int SlowTreeFolders = 500;
// The tree of tiny folders: two files a folder.
constexpr int TinyTreeFiles = 20000;

// A tree of "mixte" folders (benchtree.h gives its shape).
void MakeTree(const QString &path, int files, int folders)
{
    MakeTree(path, files, folders,
        [](const QString &leaf, int count) { MakeFolder(leaf, Folders[1], count); });
}

struct Listing
{
    std::vector<double> seconds;
    double bytesPerRow = 0;
    double longestRoundGap = 0; // milliseconds
    int rows = 0;
    double processor = 0; // seconds, a listing's
};

Listing ListInChild(const QString &folder, bool tree)
{
    QProcess child;
    child.setProcessEnvironment(FrenchEnvironment());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        {tree ? QStringLiteral("--list-tree") : QStringLiteral("--list"), folder});
    child.waitForFinished(-1);
    Listing listing;
    const QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
    if (fields.size() != 4 + ListingsPerRound) {
        std::fprintf(stderr, "the listing of %s failed\n", qPrintable(folder));
        std::exit(1);
    }
    listing.bytesPerRow = fields.at(0).toDouble();
    listing.longestRoundGap = fields.at(1).toDouble();
    listing.rows = fields.at(2).toInt();
    listing.processor = fields.at(3).toDouble();
    for (int i = 0; i < ListingsPerRound; ++i)
        listing.seconds.push_back(fields.at(4 + i).toDouble());
    return listing;
}

bool InOrder(TListView *list)
{
    const QCollator collator {QLocale()};
    for (int i = 1; i < list->Items()->count(); ++i) {
        if (collator.compare(list->Items()->item(i - 1).Caption, list->Items()->item(i).Caption)
            > 0)
            return false;
    }
    return true;
}

// A double click as the mouse gives it, on the folder's node in the tree.
void DoubleClick(TShellTreeView *tree, const QString &folder)
{
    tree->selectPath(folder);
    tree->scrollTo(tree->currentIndex());
    const QPoint at = tree->visualRect(tree->currentIndex()).center();
    QWidget *viewport = tree->viewport();
    const QPointF global = viewport->mapToGlobal(QPointF(at));
    const QEvent::Type sequence[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease};
    for (QEvent::Type type : sequence) {
        const Qt::MouseButtons held
            = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QCoreApplication::postEvent(viewport,
            new QMouseEvent(type, QPointF(at), global, Qt::LeftButton, held, Qt::NoModifier));
    }
}

// Waits, running the event loop, for the list to be painted with the listing's end on the
// status bar; measures the longest interval between two rounds of waiting events meanwhile.
class TPaintWatch : public QObject
{
public:
    explicit TPaintWatch(TPrincipalForm &form)
        : m_form(form)
    {
        m_form.ListView1->viewport()->installEventFilter(this);
        QObject::connect(&m_rounds, &QTimer::timeout, [this] { round(); });
    }

    // Seconds from the double click (or the tree's "Lister avec les sous-dossiers", with
    // subfolders) until the rows are painted.
    double list(const QString &folder, const QString &statusText, bool subfolders = false)
    {
        m_statusText = statusText;
        m_painted = false;
        m_form.EStatusBar1->setCaption(QString());
        m_clock.start();
        m_lastRound = 0;
        m_rounds.start(0);
        if (subfolders) {
            m_form.ShellTreeView1->selectPath(folder);
            QTimer::singleShot(
                0, &m_form, [this] { emit m_form.ShellTreeView1->subfoldersListingAsked(); });
        } else {
            DoubleClick(m_form.ShellTreeView1, folder);
        }
        m_loop.exec();
        m_rounds.stop();
        return double(m_end) / 1e9;
    }
    double longestGap() const { return double(m_longestGap) / 1e6; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_form.EStatusBar1->Caption() == m_statusText)
            m_painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    void round()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longestGap = std::max(m_longestGap, now - m_lastRound);
        m_lastRound = now;
        if (m_painted && m_loop.isRunning()) {
            m_end = now;
            m_loop.quit();
        }
    }

    TPrincipalForm &m_form;
    QEventLoop m_loop;
    QTimer m_rounds; // a zero timer fires once in every round of waiting events
    QElapsedTimer m_clock;
    QString m_statusText;
    qint64 m_lastRound = 0;
    qint64 m_longestGap = 0;
    qint64 m_end = 0;
    bool m_painted = false;
};

int FileCount(const QString &folder, bool tree)
{
    int files = 0;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
             tree ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
         it.hasNext(); it.next())
        ++files;
    return files;
}

// A listing of a few files, one of each kind, then "Effacer": what the program loads once for
// every listing (the name rules, the collation, the icon theme) is then part of the empty
// program, and what the big listing adds is what its rows cost.
void WarmUp(TPrincipalForm &form, TPaintWatch &watch)
{
    QTemporaryDir few;
    for (const Folder &kind : Folders)
        MakeFolder(few.path(), kind, 1);
    watch.list(few.path(), StatusText(few.path(), int(std::size(Folders))));
    form.Image17Click();
}

// The child: the folder listed twice through double clicks on the tree (with its subfolders
// through the tree's context menu entry, for a tree), measured.
int ListTwice(int argc, char **argv, const QString &folder, bool tree)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    UseCNumberNotation();
    PrepareApplication(application);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TPrincipalForm form;
    form.show();
    TPaintWatch watch(form);
    WarmUp(form, watch);
    const int files = FileCount(folder, tree);
    const QString statusText = StatusText(folder, files, {tree, {}});
    QCoreApplication::processEvents();
    TPaintWatch measured(form);

    const long emptyKilobytes = ProcKilobytes("VmRSS");
    ResetPeak();
    std::vector<double> seconds;
    const double processorBefore = ProcessorSeconds(RUSAGE_SELF);
    for (int i = 0; i < ListingsPerRound; ++i)
        seconds.push_back(measured.list(folder, statusText, tree));
    const double processor = (ProcessorSeconds(RUSAGE_SELF) - processorBefore) / ListingsPerRound;
    const long peakKilobytes = ProcKilobytes("VmHWM");
    const int rows = form.ListView1->Items()->count();
    // A tree's rows go folder by folder (the tests check that order).
    if (rows != files || (!tree && !InOrder(form.ListView1)))
        return 2;
    std::printf("%.1f %.2f %d %.4f",
        rows ? double(peakKilobytes - emptyKilobytes) * 1024.0 / rows : 0.0, measured.longestGap(),
        rows, processor);
    for (double s : seconds)
        std::printf(" %.4f", s);
    std::printf("\n");
    return 0;
}

struct Row
{
    double listing;
    double ls;
    double ratio;
    double frenchLs;
    double processor;
    double lsProcessor;
    double floorProcessor;
    double bytesPerRow;
    double longestGap;
    double stolen; // percent of the processors' time, while the row was measured
    int rows;
};

// The floor of a listing's processor time: the folder's entries read by getdents64 and each
// one's details by statx, on this thread, in seconds.
double FloorProcessor(const QString &path)
{
    const int folder = open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return 0;
    const double before = ProcessorSeconds(RUSAGE_THREAD);
    alignas(8) char buffer[32768];
    long read;
    while ((read = syscall(SYS_getdents64, folder, buffer, sizeof buffer)) > 0) {
        for (long at = 0; at < read;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            struct statx details;
            if (entry->d_type != DT_DIR)
                statx(folder, entry->d_name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &details);
            at += entry->d_reclen;
        }
    }
    const double processor = ProcessorSeconds(RUSAGE_THREAD) - before;
    close(folder);
    return processor;
}

// Rounds of `ls -l` then the listing, on one folder (`ls -lR` and the listing with the
// subfolders, on a tree): a machine that slows down or speeds up meanwhile weighs on both alike,
// so the ratio is the median of the rounds' ratios.
Row Measure(const QString &path, int rounds, bool tree = false)
{
    const QStringList lsOptions {tree ? QStringLiteral("-lR") : QStringLiteral("-l")};
    LsRun(path, CEnvironment(), lsOptions); // the same warm caches for both
    std::vector<double> ls, scan, ratios, memory, french, processor, lsProcessor, floor;
    Row row {};
    const ProcessorTicks start = ReadProcessorTicks();
    for (int i = 0; i < rounds; ++i) {
        const TimedRun lsRun = LsRun(path, CEnvironment(), lsOptions);
        const Listing listing = ListInChild(path, tree);
        french.push_back(LsRun(path, FrenchEnvironment(), lsOptions).seconds);
        floor.push_back(tree ? 0.0 : FloorProcessor(path));
        ls.push_back(lsRun.seconds);
        lsProcessor.push_back(lsRun.processor);
        processor.push_back(listing.processor);
        for (double s : listing.seconds) {
            scan.push_back(s);
            ratios.push_back(s / lsRun.seconds);
        }
        memory.push_back(listing.bytesPerRow);
        row.longestGap = std::max(row.longestGap, listing.longestRoundGap);
        row.rows = listing.rows;
    }
    row.listing = Median(scan);
    row.ls = Median(ls);
    row.ratio = Median(ratios);
    row.frenchLs = Median(french);
    row.processor = Median(processor);
    row.lsProcessor = Median(lsProcessor);
    row.floorProcessor = Median(floor);
    row.bytesPerRow = Median(memory);
    row.stolen = StolenPercent(start, ReadProcessorTicks());
    return row;
}

void PrintHeader()
{
    std::printf("%-16s %9s %10s %10s %7s %10s %10s %10s %10s %7s %11s %13s %8s\n", "dossier",
        "fichiers", "liste (s)", "ls -l (s)", "ratio", "ls fr (s)", "proc. (s)", "ls proc.",
        "plancher", "÷ plan.", "octets/ligne", "pause max (ms)", "vol (%)");
}

void PrintRow(const char *name, const Row &row)
{
    std::printf("%-16s %9d %10.3f %10.3f %7.2f %10.3f %10.3f %10.3f %10.3f %7.2f %11.0f %13.1f "
                "%8.1f\n",
        name, row.rows, row.listing, row.ls, row.ratio, row.frenchLs, row.processor,
        row.lsProcessor, row.floorProcessor,
        row.floorProcessor > 0 ? row.processor / row.floorProcessor : 0.0, row.bytesPerRow,
        row.longestGap, row.stolen);
    std::fflush(stdout);
}

bool IsMountPoint(const QString &path)
{
    struct stat inside, above;
    return stat(QFile::encodeName(path).constData(), &inside) == 0
        && stat(QFile::encodeName(path + QStringLiteral("/..")).constData(), &above) == 0
        && inside.st_dev != above.st_dev;
}

// The slow mount's row: a folder served through slowfs, listed against `ls -l` on the
// mount (a tree of 500 folders, against `ls -lR`). Says why and skips it where FUSE can't be
// mounted.
void SlowMount(QTemporaryDir &work, int rounds, bool tree)
{
    const QString server = QCoreApplication::applicationDirPath() + QStringLiteral("/slowfs");
    if (!QFileInfo(server).isExecutable()) {
        std::printf("montage lent : slowfs n'est pas construit (libfuse3 absente), ligne "
                    "sautée\n");
        return;
    }
    const QString source = work.filePath(QStringLiteral("source-lente"));
    const QString mount = work.filePath(QStringLiteral("montage-lent"));
    if (tree)
        MakeTree(source, SlowMountFiles, SlowTreeFolders);
    else
        MakeFolder(source, Folders[1], SlowMountFiles);
    QDir().mkpath(mount);
    QProcess fuse;
    fuse.setProcessChannelMode(QProcess::ForwardedChannels);
    fuse.start(server, {source, mount});
    // Interrupted, the server unmounts as it ends, so that the folder can go.
    InterruptCleanup().process = pid_t(fuse.processId());
    QElapsedTimer waited;
    waited.start();
    while (!IsMountPoint(mount) && fuse.state() != QProcess::NotRunning && !waited.hasExpired(5000))
        fuse.waitForFinished(20);
    if (!IsMountPoint(mount)) {
        std::printf("montage lent : FUSE ne peut pas être monté ici, ligne sautée\n");
        fuse.kill();
        fuse.waitForFinished(-1);
        return;
    }
    PrintRow(tree ? "arbre lent" : "montage lent", Measure(mount, rounds, tree));
    // A mount still busy a moment after its last user is detached lazily rather than left.
    if (QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), mount}) != 0)
        QProcess::execute(
            QStringLiteral("fusermount3"), {QStringLiteral("-u"), QStringLiteral("-z"), mount});
    if (!fuse.waitForFinished(5000)) {
        fuse.terminate();
        fuse.waitForFinished(-1);
    }
    InterruptCleanup().process = 0;
    QDir(source).removeRecursively();
}

int Compare(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    UseCNumberNotation();
    QTemporaryDir work;
    RemoveOnInterrupt(work.path());
    const int processors = PinToProcessors(QCoreApplication::arguments());
    std::printf("processeurs : %d\n", processors);
    PrintHeader();
    const bool tree = QCoreApplication::arguments().contains(QStringLiteral("--tree"));
    const bool slowMount
        = !QCoreApplication::arguments().contains(QStringLiteral("--no-slow-mount"));
    const std::vector<int> sizes = SizesOption(
        QCoreApplication::arguments(), QStringLiteral("--files"), tree ? "1000000" : "100000");
    if (tree) {
        for (int files : sizes) {
            const QString path = work.filePath(QStringLiteral("arbre-%1").arg(files));
            MakeTree(path, files, TreeFolders);
            PrintRow("arbre", Measure(path, Repeats, true));
            QDir(path).removeRecursively();
        }
        const QString tiny = work.filePath(QStringLiteral("petits-dossiers"));
        MakeTree(tiny, TinyTreeFiles, TreeFolders);
        PrintRow("petits dossiers", Measure(tiny, Repeats, true));
        QDir(tiny).removeRecursively();
        if (slowMount)
            SlowMount(work, Repeats, true);
        return 0;
    }
    std::vector<std::vector<double>> timesBySize;
    for (int files : sizes) {
        std::vector<double> times;
        for (const Folder &folder : Folders) {
            const QString path
                = work.filePath(QStringLiteral("%1-%2").arg(QLatin1String(folder.name)).arg(files));
            MakeFolder(path, folder, files);
            const Row row = Measure(path, Repeats);
            PrintRow(folder.name, row);
            times.push_back(row.listing);
            QDir(path).removeRecursively();
        }
        timesBySize.push_back(times);
    }
    if (slowMount)
        SlowMount(work, Repeats, false);
    for (std::size_t s = 1; s < sizes.size(); ++s) {
        for (std::size_t f = 0; f < std::size(Folders); ++f)
            std::printf("%s: %d fichiers / %d fichiers: %.2f fois le temps\n", Folders[f].name,
                sizes[s], sizes[0], timesBySize[s][f] / timesBySize[0][f]);
    }
    return 0;
}

const char Usage[] = R"(Usage: bench_scan [--files N[,N...]] [--tree] [--cpus N] [--no-slow-mount]

Lists folders of N files (default 100000) in the program's window, from a double click on the
tree, against `ls -l` in the C locale on the same folders in the same rounds, and prints per
folder: the listing's median time, that of `ls -l`, the median of their ratios, that of a
French `ls -l`; the processor time of a listing, of `ls -l` and of the floor (getdents64 and
statx alone, one thread) and the listing's share of the floor; the peak memory per row, the
longest pause between two rounds of the window's events, and the host's steal. Folders:
all ".txt", twenty mixed extensions, no extension; then a folder of 20,000 files on a slow
FUSE mount (skipped where FUSE can't be mounted). Given several sizes, it also prints how many
times longer the larger folders took. Its folders are removed when it ends or is interrupted.

With --tree: the listing with the subfolders (the tree's "Lister avec les sous-dossiers") of a
tree of N files (default 1000000) in 10,000 folders three levels deep, against `ls -lR` in the
C locale, then "petits dossiers", 10,000 folders of two empty files, then 20,000 files in 500
folders on the slow mount against `ls -lR` there (the floor is not measured: 0).

  --files N[,N...]   the folders' sizes, e.g. --files 100000,1000000
  --tree             the trees of folders
  --no-slow-mount    leaves the slow mount out
  --cpus N           runs the program and its peers on the first N processors it may use
  --help             this text
)";

} // namespace

int main(int argc, char **argv)
{
    if (PrintedUsage(argc, argv, Usage))
        return 0;
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0)
        return ListTwice(argc, argv, QString::fromLocal8Bit(argv[2]), false);
    if (argc == 3 && std::strcmp(argv[1], "--list-tree") == 0)
        return ListTwice(argc, argv, QString::fromLocal8Bit(argv[2]), true);
    return Compare(argc, argv);
}
