// Times the building of the fixed-width text of the file list against the listing of the same
// files and against `ls -l` on the same folder (with the program's environment,
// LANG=fr_FR.UTF-8), in the same run, and measures the text's memory. Prints per folder size:
// the rows, the listing time, the time to build the text, its ratio to the listing and to
// `ls -l`, the text's size and the peak memory the building took beyond the text itself.
//
//   bench_export [--files N[,N...]]   (default 25000,50000,100000)
//
// Each size is measured in a child process of its own (bench_export --measure FOLDER), so
// that memory freed by one size is not reused by the next.

#include "benchmeasure.h"
#include "folderscan.h"
#include "startup.h"
#include "tlistview.h"
#include "tmxlistviewexport.h"
#include "tprincipalform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Repeats = 5;

const char *const Extensions[] = {"txt", "jpg", "pdf", "odt", "zip", "xyz", "png", "mp3"};

// Files as a user has them: names of varied length, one in eight accented and one in
// sixteen decomposed, sizes up to a few megabytes, each written at its own time.
void MakeFolder(const QString &path, int files)
{
    QDir().mkpath(path);
    const qint64 newest = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < files; ++i) {
        const QString stem = i % 16 == 0 ? QStringLiteral("Cafe\u0301 %1").arg(i)
            : i % 8 == 0                 ? QStringLiteral("Été à la mer %1").arg(i)
                         : QStringLiteral("document_%1").arg(i, 7, 10, QLatin1Char('0'));
        const QByteArray name = QFile::encodeName(
            path + QLatin1Char('/') + stem + QLatin1Char('.') + QLatin1String(Extensions[i % 8]));
        const int fd = NewFile(name);
        if (ftruncate(fd, (i * 7919L) % 5000000) != 0)
            std::perror(name.constData());
        CloseAsWrittenAt(fd, newest, i);
    }
}

// The child: lists the folder into the main window's list as a double click does, then
// builds its text as "Enregistrer" does.
int Measure(const QString &folder)
{
    TPrincipalForm form;
    TmxListViewExport *engine = form.mxListViewExport1;
    const auto list = [&] { ScanFolder(QFile::encodeName(folder), form.ListView1); };
    std::vector<double> listing {Seconds(list)};

    // Free memory the listing left resident would be reused unseen: it goes back first.
    malloc_trim(0);
    const long before = ProcKilobytes("VmRSS");
    ResetPeak();
    std::optional<TmxText> text;
    std::vector<double> building {Seconds([&] { text = engine->BuildText(); })};
    const long peak = ProcKilobytes("VmHWM");
    if (!text)
        return 1;
    qsizetype bytes = 0;
    for (const QByteArray &block : *text)
        bytes += block.size();
    const double extraKilobytes = double(peak - before) - double(bytes) / 1024.0;
    text.reset();

    // Each round lists the folder again and builds its text, so that a machine that slows
    // down or speeds up meanwhile weighs on both alike: the ratio is the rounds' median.
    std::vector<double> ratios {building.back() / listing.back()};
    for (int i = 1; i < Repeats; ++i) {
        listing.push_back(Seconds(list));
        building.push_back(Seconds([&] { engine->BuildText(); }));
        ratios.push_back(building.back() / listing.back());
    }

    std::printf("%d %f %f %f %lld %f\n", form.ListView1->Items()->count(), Median(listing),
        Median(building), Median(ratios), static_cast<long long>(bytes), extraKilobytes);
    return 0;
}

int MeasureInChild(const QString &folder)
{
    // `ls -l` before and after the child, the median of those rounds.
    std::vector<double> ls;
    LsSeconds(folder);
    for (int i = 0; i < Repeats / 2 + 1; ++i)
        ls.push_back(LsSeconds(folder));
    QProcess child;
    child.setProcessEnvironment(FrenchEnvironment());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), folder});
    child.waitForFinished(-1);
    int rows = 0;
    double listing = 0;
    double building = 0;
    double ratio = 0;
    long long bytes = 0;
    double extra = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%d %lf %lf %lf %lld %lf", &rows,
            &listing, &building, &ratio, &bytes, &extra)
        != 6) {
        std::fprintf(stderr, "the measure of %s failed\n", qPrintable(folder));
        return 1;
    }
    for (int i = 0; i < Repeats / 2 + 1; ++i)
        ls.push_back(LsSeconds(folder));
    const double lsSeconds = Median(ls);
    std::printf("%7d rows  listing %6.3f s  text built in %6.3f s  (%5.3f of the listing)  "
                "ls -l %6.3f s  (%5.3f of ls -l)  text %8.1f KiB  peak beyond the text %6.1f "
                "KiB\n",
        rows, listing, building, ratio, lsSeconds, building / lsSeconds, double(bytes) / 1024.0,
        extra);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    UseCNumberNotation();
    PrepareApplication(application);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--measure"))
        return Measure(arguments.at(2));

    QStringList sizes
        = {QStringLiteral("25000"), QStringLiteral("50000"), QStringLiteral("100000")};
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--files"))
        sizes = arguments.at(2).split(QLatin1Char(','));
    QTemporaryDir folders;
    int failures = 0;
    for (const QString &size : sizes) {
        const QString folder = folders.filePath(size);
        MakeFolder(folder, size.toInt());
        failures += MeasureInChild(folder);
    }
    return failures == 0 ? 0 : 1;
}
