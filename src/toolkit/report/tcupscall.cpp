#include "tcupscall.h"

#include "errorcause.h"
#include "tcupslibrary.h"

#include <QEventLoop>
#include <QLocale>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

const char *const CupsNotAnsweringMessage = "Le service d'impression (CUPS) ne répond pas.";

namespace {

using Clock = std::chrono::steady_clock;
using State = TCupsOutcome::TState;

const char *const NoPrinterMessage = "Aucune imprimante n'est installée.";
const char *const NoDefaultPrinterMessage = "Aucune imprimante par défaut n'est définie.";
const char *const ConnectionLost = "la connexion au service d'impression (CUPS) a été perdue";
const char *const LibraryMissing
    = "la bibliothèque du service d'impression (libcups.so.2) est introuvable";

// How often a silent scheduler's wait looks at the cancel request and the patience left.
constexpr std::chrono::milliseconds Tick(250);
// The pages go to the scheduler in pieces of this size.
constexpr qsizetype ChunkSize = 64 * 1024;

TCupsOutcome Failed(const QString &text)
{
    return {State::Failed, text, {}};
}

// "L'impression a échoué : CAUSE.", the cause without its own full stop.
TCupsOutcome JobFailed(QString cause)
{
    while (cause.endsWith(QLatin1Char('.')))
        cause.chop(1);
    return Failed(QStringLiteral("L'impression a échoué : %1.").arg(cause));
}

// The language the scheduler answers in: the program's own, which its texts are in.
std::string RequestLanguage()
{
    const QString name = QLocale().name();
    if (name == QLatin1String("C"))
        return "en";
    return name.toLower().replace(QLatin1Char('_'), QLatin1Char('-')).toStdString();
}

// Only called once run() has found the library.
const TCupsLibrary &Cups()
{
    return *TCupsLibrary::Loaded();
}

} // namespace

// What the interface thread and the thread that talks share; it outlives whichever ends first.
struct TCupsCall::TShared
{
    std::chrono::milliseconds patience;
    std::string language;
    std::atomic<bool> cancelled {false};
    std::mutex mutex;
    // Under mutex: the loop that waits for the outcome, while one does, and the outcome.
    QEventLoop *waiting = nullptr;
    std::optional<TCupsOutcome> outcome;
};

namespace {

using Shared = TCupsCall::TShared;

// One connection to the scheduler, which gives up when it has been silent past the patience
// or, heeding the cancel request, as soon as it is made.
class Connection
{
public:
    Connection(Shared &shared, bool heedCancel)
        : m_shared(shared)
        , m_heedCancel(heedCancel)
    {
        const int msec = int(shared.patience.count());
        m_http = Cups().httpConnect2(Cups().cupsServer(), Cups().ippPort(), nullptr, AF_UNSPEC,
            Cups().cupsEncryption(), 1, msec, nullptr);
        if (m_http)
            Cups().httpSetTimeout(
                m_http, std::chrono::duration<double>(Tick).count(), keepWaiting, this);
    }
    ~Connection()
    {
        if (m_http)
            Cups().httpClose(m_http);
    }
    Q_DISABLE_COPY(Connection)

    http_t *http() const { return m_http; }
    bool cancelled() const { return m_heedCancel && m_shared.cancelled; }

    ipp_t *newRequest(ipp_op_t operation) const
    {
        ipp_t *request = Cups().ippNewRequest(operation);
        ipp_attribute_t *language
            = Cups().ippFindAttribute(request, "attributes-natural-language", IPP_TAG_LANGUAGE);
        Cups().ippSetString(request, &language, 0, m_shared.language.c_str());
        return request;
    }

    // What a call that got no answer comes to: a scheduler that never took the connection or
    // kept silent does not answer; one that dropped it lost the job.
    TCupsOutcome unanswered() const
    {
        if (cancelled())
            return {State::Cancelled, {}, {}};
        if (m_timedOut || !m_http)
            return Failed(QString::fromUtf8(CupsNotAnsweringMessage));
        return JobFailed(QString::fromUtf8(ConnectionLost));
    }

private:
    // Called by CUPS each time a wait has gone a tick without data; 0 gives up.
    static int keepWaiting(http_t *, void *data)
    {
        auto &self = *static_cast<Connection *>(data);
        const Clock::time_point now = Clock::now();
        // Calls more than a tick apart: something came meanwhile, the silence starts again.
        if (now - self.m_lastCall > 2 * Tick)
            self.m_silentSince = now - Tick;
        self.m_lastCall = now;
        if (self.cancelled())
            return 0;
        if (now - self.m_silentSince >= self.m_shared.patience) {
            self.m_timedOut = true;
            return 0;
        }
        return 1;
    }

    Shared &m_shared;
    bool m_heedCancel;
    http_t *m_http = nullptr;
    bool m_timedOut = false;
    Clock::time_point m_lastCall;
    Clock::time_point m_silentSince;
};

QByteArray Resource(const QString &printer)
{
    return "/printers/" + printer.toUtf8();
}

void AddJobTarget(ipp_t *request, const QString &printer)
{
    char uri[HTTP_MAX_URI];
    Cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
        Cups().ippPort(), "/printers/%s", printer.toUtf8().constData());
    Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
        Cups().cupsUser());
}

// The scheduler's own text for the last refusal, in the request's language.
QString CupsMessage()
{
    return QString::fromUtf8(Cups().cupsLastErrorString());
}

bool Refused()
{
    return Cups().cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE;
}

TCupsOutcome FindDefaultPrinter(Shared &shared)
{
    Connection connection(shared, true);
    if (!connection.http())
        return connection.unanswered();
    ipp_t *request = connection.newRequest(IPP_OP_CUPS_GET_PRINTERS);
    Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
        nullptr, "printer-name");
    ipp_t *printers = Cups().cupsDoRequest(connection.http(), request, "/");
    if (!printers)
        return connection.unanswered();
    const bool any = Cups().ippFindAttribute(printers, "printer-name", IPP_TAG_NAME) != nullptr;
    Cups().ippDelete(printers);
    if (!any && Cups().cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND && Refused())
        return JobFailed(CupsMessage());
    if (!any)
        return Failed(QString::fromUtf8(NoPrinterMessage));
    cups_dest_t *dest = Cups().cupsGetNamedDest(connection.http(), nullptr, nullptr);
    if (!dest) {
        if (Cups().cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            return connection.unanswered();
        return Failed(QString::fromUtf8(NoDefaultPrinterMessage));
    }
    const QString printer = QString::fromUtf8(dest->name);
    Cups().cupsFreeDests(1, dest);
    return {State::Done, {}, printer};
}

// Cancels a job that was made, heeding no cancel request: that is what it answers.
void CancelJob(Shared &shared, const QString &printer, int job)
{
    Connection connection(shared, false);
    if (connection.http())
        Cups().cupsCancelJob2(connection.http(), printer.toUtf8().constData(), job, 0);
}

int CreateJob(const Connection &connection, const TCupsJobRequest &job)
{
    ipp_t *request = connection.newRequest(IPP_OP_CREATE_JOB);
    AddJobTarget(request, job.Printer);
    Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
        job.Title.toUtf8().constData());
    cups_option_t *options = nullptr;
    int count = 0;
    count = Cups().cupsAddOption("media", job.MediaName.toUtf8().constData(), count, &options);
    count = Cups().cupsAddOption(
        "sides", job.Duplex ? "two-sided-long-edge" : "one-sided", count, &options);
    count = Cups().cupsAddIntegerOption("copies", job.Copies, count, &options);
    Cups().cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
    Cups().cupsFreeOptions(count, options);
    ipp_t *response
        = Cups().cupsDoRequest(connection.http(), request, Resource(job.Printer).constData());
    if (!response)
        return -1;
    ipp_attribute_t *id = Cups().ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
    const int number = id && !Refused() ? Cups().ippGetInteger(id, 0) : 0;
    Cups().ippDelete(response);
    return number;
}

// Sends the pages as the job's one document, and answers how the scheduler took them.
TCupsOutcome SendPages(Connection &connection, const TCupsJobRequest &job, int number)
{
    const QByteArray resource = Resource(job.Printer);
    ipp_t *request = connection.newRequest(IPP_OP_SEND_DOCUMENT);
    AddJobTarget(request, job.Printer);
    Cups().ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", number);
    Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr,
        job.Title.toUtf8().constData());
    Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
        "application/pdf");
    Cups().ippAddBoolean(request, IPP_TAG_OPERATION, "last-document", 1);
    const http_status_t status = Cups().cupsSendRequest(
        connection.http(), request, resource.constData(), CUPS_LENGTH_VARIABLE);
    Cups().ippDelete(request);
    bool sent = status == HTTP_STATUS_CONTINUE;
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    for (qint64 offset = 0; sent && offset < job.PagesSize && !connection.cancelled();) {
        const ssize_t read = ::pread(job.PagesFile, chunk.data(),
            size_t(qMin<qint64>(ChunkSize, job.PagesSize - offset)), offset);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return JobFailed(ErrorCause(read < 0 ? errno : EIO));
        sent = Cups().cupsWriteRequestData(connection.http(), chunk.constData(), size_t(read))
            == HTTP_STATUS_CONTINUE;
        offset += read;
    }
    if (connection.cancelled())
        return {State::Cancelled, {}, {}};
    // A scheduler that refuses the document answers before taking all of it.
    ipp_t *response = Cups().cupsGetResponse(connection.http(), resource.constData());
    if (!response)
        return connection.unanswered();
    Cups().ippDelete(response);
    if (Refused())
        return JobFailed(CupsMessage());
    if (!sent)
        return connection.unanswered();
    return {};
}

TCupsOutcome Send(Shared &shared, const TCupsJobRequest &job)
{
    Connection connection(shared, true);
    if (!connection.http())
        return connection.unanswered();
    const int number = CreateJob(connection, job);
    if (number < 0)
        return connection.unanswered();
    if (number == 0)
        return JobFailed(CupsMessage());
    TCupsOutcome outcome = SendPages(connection, job, number);
    // A job stopped or failed half-way is not left waiting for the rest of its pages.
    if (outcome.State != State::Done)
        CancelJob(shared, job.Printer, number);
    return outcome;
}

// A write to a scheduler gone would end the program by SIGPIPE: on this thread it fails
// with EPIPE instead.
void IgnoreBrokenPipes()
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

} // namespace

TCupsCall::TCupsCall(std::chrono::milliseconds patience, TTick tick)
    : m_patience(patience)
    , m_tick(std::move(tick))
{
}

TCupsCall::~TCupsCall() = default;

TCupsOutcome TCupsCall::findDefaultPrinter()
{
    return run(FindDefaultPrinter, true);
}

TCupsOutcome TCupsCall::send(const TCupsJobRequest &job)
{
    return run([job](Shared &shared) { return Send(shared, job); }, false);
}

void TCupsCall::cancel()
{
    m_cancelled = true;
    if (m_current)
        m_current->cancelled = true;
    if (m_loop && m_abandonOnCancel)
        m_loop->quit();
}

TCupsOutcome TCupsCall::run(std::function<TCupsOutcome(TShared &)> work, bool abandonOnCancel)
{
    if (m_cancelled)
        return {State::Cancelled, {}, {}};
    if (!TCupsLibrary::Loaded())
        return JobFailed(QString::fromUtf8(LibraryMissing));
    auto shared = std::make_shared<TShared>();
    shared->patience = m_patience;
    shared->language = RequestLanguage();
    QEventLoop loop;
    QObject receiver;
    shared->waiting = &loop;
    try {
        // The outcome goes over under the shared lock, and the waiting loop is only told to
        // stop, by name: that call is made and freed within Qt, whose own hand-overs between
        // threads ThreadSanitizer's runs leave out (tests/tsan.supp); nothing of the thread's
        // making is read on this side but through the lock.
        std::thread([shared, work = std::move(work)] {
            IgnoreBrokenPipes();
            TCupsOutcome result = work(*shared);
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->outcome = std::move(result);
            // Dropped with the loop when nobody waits.
            if (shared->waiting)
                QMetaObject::invokeMethod(shared->waiting, "quit", Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error &error) {
        return JobFailed(ErrorCause(error.code().value()));
    }
    m_current = shared;
    m_loop = &loop;
    m_abandonOnCancel = abandonOnCancel;
    QTimer ticks;
    if (m_tick) {
        QObject::connect(&ticks, &QTimer::timeout, &receiver, [this] { m_tick(); });
        ticks.start(Tick);
    }
    loop.exec();
    std::optional<TCupsOutcome> outcome;
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->waiting = nullptr;
        outcome = std::move(shared->outcome);
    }
    m_current.reset();
    m_loop = nullptr;
    // Left before the answer came (a cancel, the program's end): the thread goes on alone.
    if (!outcome) {
        shared->cancelled = true;
        return {State::Cancelled, {}, {}};
    }
    return *outcome;
}
