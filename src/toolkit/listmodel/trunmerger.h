#pragma once

#include "tsortkeys.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

// Merges runs of rows sorted by their keys (TSortKeys: the folder's rank, then the name), the
// rows known by their index; rows of equal keys stand in the order of their indices, so no two
// rows are ever equal and the order never depends on the order the runs came in. Keys is what
// gives a row's key: anything with `const char *key(int index) const`.
//
// A merge may be cut into parts of equal length, made by as many threads at once: where each
// part begins in both runs is found on the merge path by a binary search, before any row is
// merged (the last merges of a million rows took several times as long on one thread as on
// seven, bench_scan).
template<typename Keys> class TRunMerger
{
public:
    using Run = std::vector<int>;

    explicit TRunMerger(const Keys &keys)
        : m_keys(keys)
    {
    }

    bool before(int a, int b) const
    {
        const int order = TSortKeys::compare(m_keys.key(a), m_keys.key(b));
        return order != 0 ? order < 0 : a < b;
    }

    // The rows of both runs in one, merged in that many parts at once.
    Run merged(const Run &first, const Run &second, int parts = 1) const
    {
        Run merged(first.size() + second.size());
        std::vector<std::thread> helpers;
        std::size_t from = 0;
        std::size_t firstFrom = 0;
        const std::size_t count = std::size_t(std::max(parts, 1));
        for (std::size_t part = 1; part <= count; ++part) {
            const std::size_t to = merged.size() * part / count;
            const std::size_t firstTo = takenFromFirst(first, second, to);
            const auto merge = [=, &first, &second, &merged] {
                mergeInto(first.data() + firstFrom, first.data() + firstTo,
                    second.data() + (from - firstFrom), second.data() + (to - firstTo),
                    merged.data() + from);
            };
            if (part == count || !StartHelper(helpers, merge))
                merge();
            from = to;
            firstFrom = firstTo;
        }
        for (std::thread &helper : helpers)
            helper.join();
        return merged;
    }

    // Starts a thread for a part; false where the system refuses one (its limit on processes
    // or memory): the caller then merges that part itself.
    template<typename Part> static bool StartHelper(std::vector<std::thread> &helpers, Part part)
    {
        try {
            helpers.emplace_back(part);
        } catch (const std::system_error &) {
            return false;
        }
        return true;
    }

    // Merges the sorted rows [first, middle) and [middle, last) of rows in place, through
    // scratch, a copy of the first run: a merge writes no faster than it reads the second run,
    // so nothing unread is overwritten.
    void mergeAdjacent(
        Run &rows, std::size_t first, std::size_t middle, std::size_t last, Run &scratch) const
    {
        scratch.assign(rows.begin() + std::ptrdiff_t(first), rows.begin() + std::ptrdiff_t(middle));
        mergeInto(scratch.data(), scratch.data() + scratch.size(), rows.data() + middle,
            rows.data() + last, rows.data() + first);
    }

    // How many of the first `at` rows of the merge of first and second come from first: the
    // least count whose next row of first comes after the last row taken from second.
    std::size_t takenFromFirst(const Run &first, const Run &second, std::size_t at) const
    {
        std::size_t low = at > second.size() ? at - second.size() : 0;
        std::size_t high = std::min(at, first.size());
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (before(first[middle], second[at - middle - 1]))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

private:
    // Merged in place (out is where the first run stood, right before the second), the rows of
    // the second run left once the first is spent stand where they go already.
    void mergeInto(
        const int *left, const int *leftEnd, const int *right, const int *rightEnd, int *out) const
    {
        // The keys of the rows a few steps ahead are asked for before they are compared: in a
        // large merge each row's key lies anywhere in memory, and waiting for it took most of
        // the merges' time (perf over bench_scan --list, a million files).
        constexpr std::ptrdiff_t Ahead = 8;
        while (left != leftEnd && right != rightEnd) {
            if (leftEnd - left > Ahead)
                __builtin_prefetch(m_keys.key(left[Ahead]));
            if (rightEnd - right > Ahead)
                __builtin_prefetch(m_keys.key(right[Ahead]));
            *out++ = before(*right, *left) ? *right++ : *left++;
        }
        out = std::copy(left, leftEnd, out);
        if (out != right)
            std::copy(right, rightEnd, out);
    }

    const Keys &m_keys;
};
