#pragma once

#include "trunmerger.h"
#include "tsortkeys.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The order of a listing's rows, merged by the workers as their batches come, so that the
// order of the whole folder is ready when the last batch is: merged on the interface thread,
// a million rows' merges held the window for a long while (bench_scan's longest pause).
//
// Runs wait at levels, one per level, a run at level k holding about 2^k batches: a run meeting
// another at its level merges with it outside the lock and goes up, so each row takes part in
// O(log n) merges and workers merge at different levels at once. Runs hold the rows' indices
// alone, their keys looked up: runs of keys and indices took four times the room.
class TScanOrder
{
public:
    using Run = std::vector<int>;

    TScanOrder() = default;
    Q_DISABLE_COPY(TScanOrder)

    // Numbers a batch's rows after those already added and keeps their keys; handOver is called
    // under the same lock, so that batches are handed on in the order of their numbers. Answers
    // the batch's run: its rows' numbers in the order of their keys (order: their indices among
    // themselves, sorted).
    Run add(const TSortKeys::Taken &keys, const std::vector<int> &order,
        const std::function<void()> &handOver);
    // Merges a run into the levels, until it finds one free; gives up once cancelled.
    void mergeUp(Run run, const std::atomic<bool> &cancelled);
    // The order of every row added, the runs left merged smallest first, each merge cut into
    // parts of at least RowsPerPart rows and at most `parts` parts; empty once cancelled. The
    // keys are forgotten.
    Run finish(int parts, const std::atomic<bool> &cancelled);

    // The key of a row by its number.
    const char *key(int index) const
    {
        return (*m_segments)[std::size_t(index) >> SegmentShift][std::size_t(index) & SegmentMask];
    }

private:
    // Rows that make a thread of their own worth starting in a merge.
    static constexpr std::size_t RowsPerPart = 16384;
    // The keys by row number, in segments that never move: workers merging runs read them while
    // others add more. A segment's pages are the system's until written.
    static constexpr std::size_t SegmentShift = 19;
    static constexpr std::size_t SegmentMask = (std::size_t(1) << SegmentShift) - 1;
    static constexpr std::size_t Segments = (std::size_t(1) << 31) >> SegmentShift;
    using Segment = std::unique_ptr<const char *[]>;

    void setKey(int index, const char *key);

    std::mutex m_lock; // over everything below
    int m_added = 0;
    std::vector<std::shared_ptr<char[]>> m_keyBlocks; // kept until the order is made
    std::unique_ptr<std::array<Segment, Segments>> m_segments;
    std::vector<Run> m_levels; // at most one run waiting per level
    const TRunMerger<TScanOrder> m_merger {*this};
};
