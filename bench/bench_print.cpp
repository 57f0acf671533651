// Prints the file list report of many rows to a PDF file and times it against a peer that a
// Linux user would pick for the same job: the rows as fixed-width text, through enscript
// (PostScript) and ps2pdf (PDF). Also shows how much memory a print takes above what the
// program held before it, for a short and a long report.
//
//   bench_print [rows]           the time figures, then the memory figures
//   bench_print --memory rows    one memory measurement (run by the above in a child)

#include "benchmeasure.h"
#include "t_estatusbar.h"
#include "tlistviewmodel.h"
#include "tquickreportredure.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int DefaultRows = 10000;
constexpr int ShortRows = 1000;
constexpr int Runs = 9;

const char *const Types[]
    = {"Document PDF", "Texte brut", "Image PNG", "Archive ZIP", "Feuille de calcul"};

TListItem Row(int i)
{
    return {QStringLiteral("Document %1 - rapport mensuel.pdf").arg(i, 5, 10, QLatin1Char('0')),
        {QStringLiteral("%1 Ko").arg(1 + i * 37 % 90000), QString::fromLatin1(Types[i % 5]),
            QStringLiteral("15/03/2011 14:%1:08").arg(i % 60, 2, 10, QLatin1Char('0'))},
        0};
}

struct Report
{
    TListViewModel list;
    TEStatusBar status;
    TQuickReportRedure report {&list, &status};

    explicit Report(int rows)
    {
        status.setCaption(QStringLiteral("/home/utilisateur/Documents %1 fichier(s)").arg(rows));
        for (int i = 0; i < rows; ++i)
            list.addItem(Row(i));
    }

    void printTo(const QString &path)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        report.Print(printer);
    }
};

// The same rows as the fixed-width text a user would hand to enscript.
void WriteText(Report &report, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QTextStream out(&file);
    for (int i = 0; i < report.list.count(); ++i) {
        const TListItem row = report.list.item(i);
        out << row.Caption.leftJustified(40) << row.SubItems.at(0).rightJustified(10) << "  "
            << row.SubItems.at(1).leftJustified(20) << row.SubItems.at(2).rightJustified(20)
            << '\n';
    }
}

void Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
}

void RunPeer(const QString &text, const QString &ps, const QString &pdf)
{
    Run(QStringLiteral("enscript"),
        {QStringLiteral("-q"), QStringLiteral("-B"), QStringLiteral("-f"),
            QStringLiteral("Courier8"), QStringLiteral("-p"), ps, text});
    Run(QStringLiteral("ps2pdf"), {ps, pdf});
}

int Pages(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(-1);
    const auto match = QRegularExpression(
        QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
                           .match(QString::fromLatin1(process.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The two jobs' times, run after one another in each round so that a machine that slows
// down or speeds up meanwhile weighs on both alike, and the median of the rounds' ratios.
struct Timing
{
    double first = 0;
    double second = 0;
    double ratio = 0;
};

template<typename First, typename Second> Timing Alternate(First &&first, Second &&second)
{
    std::vector<double> firsts, seconds, ratios;
    for (int run = 0; run < Runs; ++run) {
        firsts.push_back(Seconds(first));
        seconds.push_back(Seconds(second));
        ratios.push_back(firsts.back() / seconds.back());
    }
    return {Median(firsts), Median(seconds), Median(ratios)};
}

// Prints "pages growth-kB peer-peak-kB" for one print of that many rows.
int MeasureMemory(int rows)
{
    QTemporaryDir dir;
    Report report(rows);
    // The peak read afterwards is the print's own.
    ResetPeak();
    const long before = ProcKilobytes("VmRSS");
    report.printTo(dir.filePath(QStringLiteral("report.pdf")));
    const long peak = ProcKilobytes("VmHWM");

    WriteText(report, dir.filePath(QStringLiteral("rows.txt")));
    RunPeer(dir.filePath(QStringLiteral("rows.txt")), dir.filePath(QStringLiteral("rows.ps")),
        dir.filePath(QStringLiteral("rows.pdf")));
    rusage children {};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("%d %ld %ld\n", Pages(dir.filePath(QStringLiteral("report.pdf"))), peak - before,
        children.ru_maxrss);
    return 0;
}

QStringList ChildMemory(int rows)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--memory"), QString::number(rows)});
    child.waitForFinished(-1);
    return QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
}

int Compare(int rows)
{
    QTemporaryDir dir;
    Report report(rows);
    const QString ours = dir.filePath(QStringLiteral("report.pdf"));
    const QString text = dir.filePath(QStringLiteral("rows.txt"));
    const QString ps = dir.filePath(QStringLiteral("rows.ps"));
    const QString peer = dir.filePath(QStringLiteral("rows.pdf"));

    const Timing timing = Alternate([&] { report.printTo(ours); },
        [&] {
            WriteText(report, text);
            RunPeer(text, ps, peer);
        });
    std::printf("Printing %d rows (medians of %d rounds, each running both)\n", rows, Runs);
    std::printf(
        "  report to PDF through QPrinter  %4d pages  %7.3f s\n", Pages(ours), timing.first);
    std::printf(
        "  text | enscript | ps2pdf (peer)   %4d pages  %7.3f s\n", Pages(peer), timing.second);
    std::printf("  time ratio report / peer: %.2f (target: at most 1, aim: 0.5)\n", timing.ratio);

    const QStringList small = ChildMemory(ShortRows);
    const QStringList large = ChildMemory(rows);
    if (small.size() != 3 || large.size() != 3)
        qFatal("the memory measurement failed");
    std::printf("Memory taken by a print above what the program held before it (peak RSS)\n");
    std::printf("  %5d rows, %3d pages: %6.1f MB\n", ShortRows, small[0].toInt(),
        small[1].toLong() / 1024.0);
    std::printf(
        "  %5d rows, %3d pages: %6.1f MB\n", rows, large[0].toInt(), large[1].toLong() / 1024.0);
    std::printf("  ratio long / short: %.2f for %.1f times the pages\n",
        large[1].toDouble() / qMax(1.0, small[1].toDouble()),
        large[0].toDouble() / small[0].toDouble());
    std::printf(
        "  peer's largest process, %d rows: %.1f MB peak RSS\n", rows, large[2].toLong() / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    for (const char *tool : {"enscript", "ps2pdf", "pdfinfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("bench_print: %s is missing (scripts/install-deps test)\n", tool);
            return 1;
        }
    }
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--memory"))
        return MeasureMemory(arguments.at(2).toInt());
    return Compare(arguments.size() == 2 ? arguments.at(1).toInt() : DefaultRows);
}
