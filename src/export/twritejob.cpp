#include "twritejob.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace {

// What the two threads of a write share: how far it has come, and the interface thread's verdict
// on a content made whole, which the write's thread waits for before delivering it. Closing the
// window is decided there, on the interface thread, so a write given up before its verdict
// delivers nothing, however far its thread had come.
class WriteState
{
public:
    std::atomic<int> rows {0};
    std::atomic<bool> abandoned {false};
    std::atomic<bool> complete {false};
    std::atomic<bool> done {false};

    void decide(bool deliver)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_verdict = deliver;
        }
        m_decided.notify_all();
    }
    bool decided()
    {
        const std::lock_guard lock(m_mutex);
        return m_verdict.has_value();
    }
    // On the write's thread: whether the content made whole is to be delivered.
    bool awaitVerdict()
    {
        std::unique_lock lock(m_mutex);
        m_decided.wait(lock, [this] { return m_verdict.has_value(); });
        return *m_verdict;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_decided;
    std::optional<bool> m_verdict;
};

// The write's thread, joined when it goes, whatever the interface thread met meanwhile: a write
// left undecided is abandoned first, so that the join does not wait for ever.
class WriteThread
{
public:
    WriteThread(WriteState &state, std::thread thread)
        : m_state(state)
        , m_thread(std::move(thread))
    {
    }
    ~WriteThread()
    {
        if (!m_state.decided()) {
            m_state.abandoned = true;
            m_state.decide(false);
        }
        m_thread.join();
    }
    Q_DISABLE_COPY(WriteThread)

private:
    WriteState &m_state;
    std::thread m_thread;
};

// The content as the write's thread makes it: refused once the write is abandoned, its rows
// counted, and, made whole, delivered only on the interface thread's word.
TContentProducer Watched(
    const TContentProducer &content, WriteState &state, const std::function<void()> &wake)
{
    return [&content, &state, wake](const TContentSink &sink) {
        const bool made = content([&](QByteArrayView block, int rows) {
            if (state.abandoned)
                return false;
            state.rows = rows;
            return sink(block, rows);
        });
        if (!made)
            return false;
        state.complete = true;
        wake();
        return state.awaitVerdict();
    };
}

// This thread's events, the progress told and the verdict given, until the write is done.
void HandleEventsUntilDone(WriteState &state, int rows, const TWriteJob::Progress &progress,
    const TWriteJob::GivenUp &givenUp, const TProgressPace::Clock &clock)
{
    TProgressPace pace(clock);
    const auto tick = [&] {
        const int percent
            = rows > 0 ? int(qMin<qint64>(100, qint64(state.rows) * 100 / rows)) : 100;
        if (progress && pace.due(percent))
            progress(percent);
    };
    QTimer ticks;
    ticks.setInterval(int(TProgressPace::ShownEvery));
    QObject::connect(&ticks, &QTimer::timeout, tick);
    ticks.start();
    tick();
    while (!state.done) {
        if (!state.decided()) {
            if (givenUp && givenUp()) {
                state.abandoned = true;
                state.decide(false);
            } else if (state.complete) {
                state.decide(true);
            }
        }
        if (!state.done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

} // namespace

TWriteJob::TWriteJob(int rows, Progress progress, GivenUp givenUp, TProgressPace::Clock clock)
    : m_rows(rows)
    , m_progress(std::move(progress))
    , m_givenUp(std::move(givenUp))
    , m_clock(std::move(clock))
{
}

bool TWriteJob::run(const TContentProducer &content, const TWriteDelivery &delivery)
{
    WriteState state;
    // Woken by the write's thread, so that this thread's wait for events ends. Nothing is handed
    // over through the event queue: what the threads share is ordered by the state's atomics.
    QAbstractEventDispatcher *const dispatcher = QThread::currentThread()->eventDispatcher();
    const std::function<void()> wake = [dispatcher] { dispatcher->wakeUp(); };
    const TContentProducer watched = Watched(content, state, wake);
    bool delivered = false;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            delivered = delivery(watched);
        } catch (...) {
            failure = std::current_exception();
        }
        state.done = true;
        wake();
    };

    std::thread thread;
    try {
        thread = std::thread(work);
    } catch (const std::system_error &) {
        // No thread could start: the write is made here, the window waiting meanwhile.
        state.decide(true);
        work();
    }
    if (thread.joinable()) {
        const WriteThread joined(state, std::move(thread));
        HandleEventsUntilDone(state, m_rows, m_progress, m_givenUp, m_clock);
    }
    if (failure)
        std::rethrow_exception(failure);
    // An abandoned content refuses its blocks: its delivery has answered false.
    return delivered;
}
