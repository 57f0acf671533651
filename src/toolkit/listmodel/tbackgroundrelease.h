#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Frees what it is given on a thread of its own. A cleared list's blocks were made by the
// scan's worker threads, and freeing them takes those threads' allocator locks, which the
// next scan's workers, at a low priority, hold for milliseconds at a time: freed on the
// interface thread, they held rounds of events far beyond a frame (bench_scan's longest pause,
// a million files).
class TBackgroundRelease
{
public:
    TBackgroundRelease() = default;
    // Waits for what it was given to be freed.
    ~TBackgroundRelease();
    Q_DISABLE_COPY(TBackgroundRelease)

    void release(std::vector<std::shared_ptr<void>> parts);

private:
    void run();

    std::mutex m_lock; // over m_parts and m_stopping
    std::condition_variable m_wake;
    std::vector<std::shared_ptr<void>> m_parts;
    bool m_stopping = false;
    std::thread m_thread; // started with the first parts
};
