#include "tbatchhandoff.h"

#include <chrono>
#include <cstring>

namespace {

// Rows that make a wake-up of the interface worth it; fewer wait for its next round, at most a
// wait away (TFolderScanner): a tree of tiny folders woke it for every folder's batch, far more
// often than it could take them (bench_scan --tree's tiny folders).
constexpr int RowsWorthAWake = 128;

} // namespace

void TBatchHandOff::put(TScanBatch batch)
{
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_rowsWaiting += batch.rows.size();
        m_batches.push_back(std::move(batch));
        wake = m_rowsWaiting >= RowsWorthAWake;
        if (wake)
            m_rowsWaiting = 0;
    }
    if (wake)
        signalReady();
}

void TBatchHandOff::fail(int error)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_failures.error == 0)
        m_failures.error = error;
}

void TBatchHandOff::countUnreadable(
    int error, const QByteArray &folderKey, qint64 position, const QByteArray &name)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    ++m_failures.unreadable;
    // Workers come to the entries in no fixed order: the box names the first in the walk's.
    const int byFolder = m_firstFolderKey.isNull()
        ? -1
        : std::strcmp(folderKey.constData(), m_firstFolderKey.constData());
    if (byFolder > 0 || (byFolder == 0 && m_failures.firstPosition < position))
        return;
    m_firstFolderKey = folderKey;
    m_failures.firstPosition = position;
    m_failures.firstName = name;
    m_failures.error = error;
}

void TBatchHandOff::countUnreadableFolder(int error, const QByteArray &folderKey)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    ++m_failures.unreadableFolders;
    // Read in no fixed order: the box gives the cause of the first in the walk's.
    if (!m_firstFailedFolder.isNull()
        && std::strcmp(folderKey.constData(), m_firstFailedFolder.constData()) > 0)
        return;
    m_firstFailedFolder = folderKey;
    m_failures.folderError = error;
}

void TBatchHandOff::finish(std::vector<int> order)
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_order.swap(order);
        m_done = true;
    }
    signalReady();
}

void TBatchHandOff::freeSpent()
{
    std::vector<TScanBatch> spent;
    const std::lock_guard<std::mutex> lock(m_lock);
    spent.swap(m_spent);
    // Freed at the end of the scope, after the lock is given back: spent outlives it.
}

std::optional<TScanFailures> TBatchHandOff::take(
    std::vector<TScanBatch> &batches, std::vector<int> &order)
{
    const std::unique_lock<std::mutex> lock(m_lock, std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    for (TScanBatch &batch : m_batches)
        batches.push_back(std::move(batch));
    m_batches.clear();
    m_rowsWaiting = 0;
    if (!m_done)
        return std::nullopt;
    order.swap(m_order);
    return m_failures;
}

void TBatchHandOff::giveBack(std::vector<TScanBatch> &spent)
{
    const std::unique_lock<std::mutex> lock(m_lock, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    for (TScanBatch &batch : spent)
        m_spent.push_back(std::move(batch));
    spent.clear();
}

void TBatchHandOff::wait(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_readyLock);
    m_ready.wait_for(
        lock, std::chrono::milliseconds(milliseconds), [this] { return m_readySignal; });
    m_readySignal = false;
}

void TBatchHandOff::signalReady()
{
    {
        const std::lock_guard<std::mutex> lock(m_readyLock);
        m_readySignal = true;
    }
    m_ready.notify_one();
}
