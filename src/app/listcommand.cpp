#include "listcommand.h"

#include "errorcause.h"
#include "filelistoutputs.h"
#include "folderargument.h"
#include "folderscan.h"
#include "listingcolumns.h"
#include "listingtexts.h"
#include "savewholefile.h"
#include "startup.h"
#include "tapplication.h"
#include "tcommandline.h"
#include "texportformat.h"
#include "tlistviewmodel.h"
#include "tmxlistviewexport.h"
#include "tprogressline.h"
#include "tquickreportredure.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPrinterInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr int Done = 0;
constexpr int DoneWithUnreadable = 1;
constexpr int NothingDone = 2;

const QString LinkRefusal
    = QStringLiteral("« %1 » est un lien vers « %2 » : rien n'a été enregistré");
const QString StandardOutputFailure
    = QStringLiteral("la sortie standard n'a pas pu être écrite : %1");
const QString UnknownPrinter = QStringLiteral("l'imprimante « %1 » n'existe pas");

void SayError(const QString &text)
{
    std::fputs(
        QStringLiteral("listorama : %1\n").arg(ErrorBoxText(text)).toUtf8().constData(), stderr);
}

// Writes every byte to the descriptor. A reader gone (a pipe closed early, as "| head" does)
// ends the program by SIGPIPE, silently, as ls ends: where the signal was left ignored, it is
// raised again with its default action.
void WriteAll(int descriptor, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = write(descriptor, bytes.data(), std::size_t(bytes.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EPIPE) {
            std::signal(SIGPIPE, SIG_DFL);
            std::raise(SIGPIPE);
        }
        if (written < 0)
            throw std::runtime_error(StandardOutputFailure.arg(ErrorCause(errno)).toStdString());
        bytes = bytes.sliced(written);
    }
}

// Saves to the output file as the window's saves do, but asks nothing: a plain file is
// replaced as a shell's redirection would, a link is refused.
void SaveOutput(const QByteArray &output, const TContentProducer &content)
{
    // The saves name their files in text: a name whose bytes the text cannot give back would
    // write another file than the one named.
    const QString named = QFile::decodeName(output);
    if (QFile::encodeName(named) != output)
        throw std::runtime_error(SaveFailureText(named, EINVAL, QString()).toStdString());
    const TSaveTarget target = InspectSaveTarget(named);
    if (target.kind == TSaveTarget::Kind::LinkToFile
        || target.kind == TSaveTarget::Kind::DanglingLink)
        throw std::runtime_error(LinkRefusal.arg(target.name(), target.leadsTo).toStdString());
    SaveWholeFile(target, content);
}

// The content goes out as it is made, block by block: standard output never holds it whole.
void Deliver(const TCommandLine &line, const TContentProducer &content)
{
    if (!line.outputOption.isEmpty())
        return SaveOutput(line.output, content);
    content([](QByteArrayView chunk, int) {
        WriteAll(STDOUT_FILENO, chunk);
        return true;
    });
}

void WriteText(const TCommandLine &line, TListViewModel &rows)
{
    TmxListViewExport engine;
    engine.ListView = &rows;
    engine.Options = FileListTextOptions;
    Deliver(line, [&engine](const TContentSink &sink) { return engine.WriteText(sink); });
}

// Exporter's format that the mode writes, where it writes one.
std::optional<TExportFormat> ExportFormatOf(TCommandMode mode)
{
    switch (mode) {
    case TCommandMode::Html:
        return TExportFormat::Html;
    case TCommandMode::Csv:
        return TExportFormat::Csv;
    case TCommandMode::Json:
        return TExportFormat::Json;
    case TCommandMode::Markdown:
        return TExportFormat::Markdown;
    default:
        return std::nullopt;
    }
}

// Prints as Imprimer prints: the same report, job name and title. Answers false, with the
// usage error said, for a printer that does not exist.
bool PrintRows(const TCommandLine &line, TListViewModel &rows, const QString &title)
{
    TQuickReportRedure report(&rows, [&] { return title; });
    if (line.printer.isEmpty()) {
        report.Print();
        return true;
    }
    const QString name = QString::fromLocal8Bit(line.printer);
    const QPrinterInfo printer = QPrinterInfo::printerInfo(name);
    if (printer.isNull()) {
        UsageFailure(UnknownPrinter.arg(name));
        return false;
    }
    report.Print(name);
    return true;
}

// Qt's notes about its surroundings (no runtime folder, as under cron) are not the command's to
// tell: its standard error carries its own texts only, as scripts read them.
void KeepQtNotesQuiet(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fputs(message.toUtf8().append('\n').constData(), stderr);
}

// The application object the format needs, and no more: no display for the texts, the
// offscreen platform for the pages, so that no X connection is ever made.
std::unique_ptr<QCoreApplication> MakeApplication(TCommandMode mode, int &argc, char **argv)
{
    if (mode != TCommandMode::Print)
        return std::make_unique<QCoreApplication>(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

// Lists the folder into the rows; a listing that lasts counts its files on standard error, when
// that is a terminal, and the line is gone before anything else is said there.
void ListRows(const QByteArray &folder, const TListingChoice &choice, TListViewModel &rows,
    TScanFailures &failures)
{
    if (!isatty(STDERR_FILENO)) {
        ScanFolder(folder, &rows, &failures, {}, choice);
        return;
    }
    TProgressLine progress([](QByteArrayView bytes) {
        // A line that could not be drawn is no failure of the listing.
        [[maybe_unused]] const ssize_t written
            = write(STDERR_FILENO, bytes.data(), std::size_t(bytes.size()));
    });
    ScanFolder(
        folder, &rows, &failures, [&progress](int files) { progress.show(files); }, choice);
}

int ListAndWrite(const TCommandLine &line, const QByteArray &folder)
{
    TListViewModel rows;
    for (const TListColumn &column : FileListColumns)
        rows.addColumn(column);
    TScanFailures failures;
    ListRows(folder, line.choice, rows, failures);
    const QString failure = ScanFailureText(FolderText(folder), failures);
    // The folder itself could not be read: nothing is written.
    if (failures.unreadable == 0 && failures.unreadableFolders == 0 && !failure.isEmpty()) {
        SayError(failure);
        return NothingDone;
    }
    const std::optional<TExportFormat> format = ExportFormatOf(line.mode);
    if (line.mode == TCommandMode::Text)
        WriteText(line, rows);
    else if (format)
        Deliver(line, ExportProducer(*format, rows, FileListName, FolderText(folder)));
    else if (!PrintRows(line, rows, StatusText(FolderText(folder), rows.count(), line.choice)))
        return NothingDone;
    if (failure.isEmpty())
        return Done;
    SayError(failure);
    return DoneWithUnreadable;
}

} // namespace

int UsageFailure(const QString &text)
{
    std::fputs(QStringLiteral("listorama : %1\nEssayez « listorama --help » pour plus "
                              "d'informations.\n")
                   .arg(text)
                   .toUtf8()
                   .constData(),
        stderr);
    return NothingDone;
}

int RunListCommand(const TCommandLine &line, int &argc, char **argv)
{
    const std::optional<QByteArray> folder = FolderArgument(line.folder, WorkingFolder());
    const QString refusal = FolderOpenFailure(folder, line.folder);
    if (!refusal.isEmpty()) {
        SayError(refusal);
        return NothingDone;
    }
    qInstallMessageHandler(KeepQtNotesQuiet);
    const std::unique_ptr<QCoreApplication> application = MakeApplication(line.mode, argc, argv);
    PrepareLocale();
    try {
        return ListAndWrite(line, *folder);
    } catch (const std::exception &error) {
        SayError(QString::fromUtf8(error.what()));
        return NothingDone;
    }
}
