#include "tbackgroundrelease.h"

#include <malloc.h>
#include <system_error>

TBackgroundRelease::~TBackgroundRelease()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void TBackgroundRelease::release(std::vector<std::shared_ptr<void>> parts)
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread([this] { run(); });
            } catch (const std::system_error &) {
                // The system refuses a thread (its limit on processes or memory): the parts
                // are freed here, on return.
                return;
            }
        }
        m_parts.insert(m_parts.end(), std::make_move_iterator(parts.begin()),
            std::make_move_iterator(parts.end()));
    }
    m_wake.notify_one();
}

void TBackgroundRelease::run()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (true) {
        m_wake.wait(lock, [this] { return m_stopping || !m_parts.empty(); });
        if (m_parts.empty())
            return;
        std::vector<std::shared_ptr<void>> parts;
        parts.swap(m_parts);
        lock.unlock();
        parts.clear();
        // The freed pages go back to the system: kept in the allocator's heaps, most stayed
        // resident while the next listing grew beside them (bench_scan --tree's bytes a row,
        // taken over two listings in a row).
        malloc_trim(0);
        lock.lock();
    }
}
