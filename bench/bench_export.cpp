// Times the building of the fixed-width text of the file list and measures its memory, and
// prints per list size: the rows, the time to build the text, the text's size, and the peak
// memory the building took beyond the text itself.
//
//   bench_export [--rows N[,N...]]   (default 25000,50000,100000)
//
// Each size is measured in a child process of its own (bench_export --measure N), so that
// memory freed by one size is not reused by the next.

#include "startup.h"
#include "tlistview.h"
#include "tmxlistviewexport.h"
#include "tprincipalform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Repeats = 3;

const char *const Types[]
    = {"Document texte", "Image JPEG", "Document PDF", "Fichier", "Archive ZIP", "Fichier XYZ"};

// Rows as a listing makes them: names of varied length, one in eight accented, sizes from
// 1 Ko to a few megabytes, a date with or without its time.
void Fill(TListView *list, int rows)
{
    list->beginUpdate();
    for (int i = 0; i < rows; ++i) {
        const QString name = i % 8 == 0
            ? QStringLiteral("Été %1 cafe\u0301.txt").arg(i)
            : QStringLiteral("fichier_%1.dat").arg(i, 7, 10, QLatin1Char('0'));
        const QString size = QStringLiteral("%1 Ko").arg(1 + (i * 7919) % 5000);
        const QString date = i % 5 == 0
            ? QStringLiteral("%1/03/2011").arg(1 + i % 28, 2, 10, QLatin1Char('0'))
            : QStringLiteral("15/03/2011 14:%1:08").arg(i % 60, 2, 10, QLatin1Char('0'));
        list->addItem(TListItem {name, {size, QString::fromUtf8(Types[i % 6]), date}});
    }
    list->endUpdate();
}

long ProcKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Makes the peak resident size start again from the present one.
void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The child: fills the main window's list, then builds its text as "Enregistrer" does.
int Measure(int rows)
{
    TPrincipalForm form;
    Fill(form.ListView1, rows);
    TmxListViewExport *engine = form.mxListViewExport1;

    const long before = ProcKilobytes("VmRSS:");
    ResetPeak();
    QElapsedTimer clock;
    clock.start();
    const std::optional<TmxText> text = engine->BuildText();
    const double first = double(clock.nsecsElapsed()) / 1e9;
    const long peak = ProcKilobytes("VmHWM:");
    if (!text)
        return 1;
    qsizetype bytes = 0;
    for (const QByteArray &block : *text)
        bytes += block.size();
    const double extraKilobytes = double(peak - before) - double(bytes) / 1024.0;

    std::vector<double> seconds {first};
    for (int i = 1; i < Repeats; ++i) {
        clock.restart();
        engine->BuildText();
        seconds.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    std::printf("%f %lld %f\n", Median(seconds), static_cast<long long>(bytes), extraKilobytes);
    return 0;
}

int MeasureInChild(int rows)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--measure"), QString::number(rows)});
    child.waitForFinished(-1);
    double seconds = 0;
    long long bytes = 0;
    double extra = 0;
    if (std::sscanf(
            child.readAllStandardOutput().constData(), "%lf %lld %lf", &seconds, &bytes, &extra)
        != 3) {
        std::fprintf(stderr, "the measure of %d rows failed\n", rows);
        return 1;
    }
    std::printf("%9d rows  text built in %7.3f s  text %9.1f KiB  peak beyond the text %8.1f KiB"
                "  (%.2f bytes per row)\n",
        rows, seconds, double(bytes) / 1024.0, extra, extra * 1024.0 / rows);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    PrepareApplication(application);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--measure"))
        return Measure(arguments.at(2).toInt());

    QStringList sizes
        = {QStringLiteral("25000"), QStringLiteral("50000"), QStringLiteral("100000")};
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--rows"))
        sizes = arguments.at(2).split(QLatin1Char(','));
    int failures = 0;
    for (const QString &size : sizes)
        failures += MeasureInChild(size.toInt());
    return failures == 0 ? 0 : 1;
}
