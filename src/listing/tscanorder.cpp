/*
 * Turns the sorted batches of several threads into one order of row numbers. A batch goes through
 * add, which numbers its rows and stores their keys, then through mergeUp, which joins its run to
 * those waiting. Once no mergeUp is running, finish joins the runs left at the levels and drops
 * the keys.
 */
#include "tscanorder.h"

#include <algorithm>

void TScanOrder::setKey(int index, const char *key)
{
    if (!m_segments)
        m_segments = std::make_unique<std::array<Segment, Segments>>();
    // Row 1,000,000 lies in segment 1, at slot 475,712.
    Segment &segment = (*m_segments)[std::size_t(index) >> SegmentShift];
    if (!segment)
        segment.reset(new const char *[SegmentMask + 1]);
    segment[std::size_t(index) & SegmentMask] = key;
}

TScanOrder::Run TScanOrder::add(const TSortKeys::Taken &keys, const std::vector<int> &order,
    const std::function<void()> &handOver)
{
    Run run(order.size());
    const std::lock_guard<std::mutex> lock(m_lock);
    const int base = m_added;
    m_added += int(order.size());
    for (std::size_t i = 0; i < run.size(); ++i) {
        setKey(base + int(i), keys.keys[i]);
        // With 100 rows added before, an order of {2, 0, 1} gives the run {102, 100, 101}.
        run[i] = base + order[i];
    }
    for (const std::shared_ptr<char[]> &block : keys.blocks) {
        if (m_keyBlocks.empty() || m_keyBlocks.back() != block)
            m_keyBlocks.push_back(block);
    }
    handOver();
    return run;
}

// With levels 0 and 1 taken, a new run merges twice and waits at level 2.
void TScanOrder::mergeUp(Run run, const std::atomic<bool> &cancelled)
{
    for (std::size_t level = 0; !cancelled; ++level) {
        Run other;
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            if (m_levels.size() <= level)
                m_levels.resize(level + 1);
            if (m_levels[level].empty()) {
                m_levels[level] = std::move(run);
                return;
            }
            // Emptying the level under the lock gives both runs to this thread alone, so the merge
            // needs no lock.
            other.swap(m_levels[level]);
        }
        run = m_merger.merged(other, run);
    }
}

TScanOrder::Run TScanOrder::finish(int parts, const std::atomic<bool> &cancelled)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    std::vector<Run> runs;
    for (Run &level : m_levels) {
        if (!level.empty())
            runs.push_back(std::move(level));
    }
    m_levels.clear();
    // The smaller runs first, each merged into the next larger one. The workers are gone: their
    // processors merge the last runs, which hold most of the rows.
    while (!cancelled && runs.size() > 1) {
        const std::size_t rows = runs[0].size() + runs[1].size();
        // 40,000 rows make 2 parts; 100,000 make 6, brought down to 4 where parts is 4.
        const int cut = std::clamp(int(rows / RowsPerPart), 1, std::max(parts, 1));
        runs[1] = m_merger.merged(runs[1], runs[0], cut);
        runs.erase(runs.begin());
    }
    Run order;
    if (!cancelled && !runs.empty())
        order.swap(runs.front());
    m_keyBlocks.clear();
    // From here on key() has nothing to read.
    m_segments.reset();
    return order;
}
