#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QEventLoop;

// What an exchange with the print scheduler came to: done, stopped by cancel(), or failed
// with the French text for the user.
struct TCupsOutcome
{
    enum class TState { Done, Cancelled, Failed };
    TState State = TState::Done;
    QString Error;
    QString Printer; // the default printer, for findDefaultPrinter()
};

// The job as it goes to the scheduler: its printer, its name, its pages (a PDF file read
// from its start) and its settings.
struct TCupsJobRequest
{
    QString Printer;
    QString Title;
    int PagesFile = -1;
    qint64 PagesSize = 0;
    QString MediaName;
    int Copies = 1;
    bool Duplex = false;
};

// Talks with the CUPS scheduler on a thread of its own, so that a scheduler that is slow,
// silent or gone never holds the calling thread: the calling thread waits in an event loop of
// its own, and its events go on meanwhile. A scheduler silent for longer than the patience
// counts as not answering. A call abandoned (its event loop told to quit with the program)
// leaves its thread to end by itself.
class TCupsCall
{
public:
    using TTick = std::function<void()>;

    explicit TCupsCall(std::chrono::milliseconds patience, TTick tick = {});
    ~TCupsCall();
    Q_DISABLE_COPY(TCupsCall)

    // The printer that CUPS programs print on by default ($PRINTER, lpoptions, the
    // scheduler's default); fails, saying so, when the scheduler has no printer or no default.
    TCupsOutcome findDefaultPrinter();
    // Sends the job; cancel() meanwhile cancels it in the scheduler.
    TCupsOutcome send(const TCupsJobRequest &job);
    // Stops the exchange under way, from a handler that runs while it waits, and any later one.
    void cancel();

    struct TShared;

private:
    TCupsOutcome run(std::function<TCupsOutcome(TShared &)> work, bool abandonOnCancel);

    std::chrono::milliseconds m_patience;
    TTick m_tick;
    std::shared_ptr<TShared> m_current;
    QEventLoop *m_loop = nullptr;
    bool m_abandonOnCancel = false;
    bool m_cancelled = false;
};

// What the user reads when the scheduler does not answer.
extern const char *const CupsNotAnsweringMessage;
