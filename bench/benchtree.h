#pragma once

// The tree the benchmarks list with its subfolders, and the processors they run on: one shape
// and one pinning for bench_scan, bench_command and bench_commands, so that their figures for a
// tree are taken on the same tree.

#include <QDir>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <sched.h>
#include <string>

// The trees' last level holds the files, this many folders of them: 1,000,000 files are then
// 100 a folder.
constexpr int TreeFolders = 10000;

// Files spread over that many folders three levels deep ("niveau-1 05/niveau-2 03/dossier 0042"),
// ten at each of the first two levels, the files in the last, made by makeLeaf(folder, count)
// in each: exactly that many files in all, where there are more files than folders.
template<typename MakeLeaf>
void MakeTree(const QString &path, int files, int folders, MakeLeaf makeLeaf)
{
    const int lastLevel = std::max(folders / 100, 1);
    const int filesEach = std::max(files / folders, 1);
    int made = 0;
    for (int folder = 0; folder < folders && made < files; ++folder) {
        const QString leaf = QStringLiteral("%1/niveau-1 %2/niveau-2 %3/dossier %4")
                                 .arg(path)
                                 .arg(folder / (10 * lastLevel) % 10, 2, 10, QLatin1Char('0'))
                                 .arg(folder / lastLevel % 10, 2, 10, QLatin1Char('0'))
                                 .arg(folder % lastLevel, 4, 10, QLatin1Char('0'));
        const int count = folder + 1 == folders ? files - made : std::min(filesEach, files - made);
        QDir().mkpath(leaf);
        makeLeaf(leaf, count);
        made += count;
    }
}

// The N of --cpus N; 0, every processor, where it is not given.
inline int CpusOption(const QStringList &arguments)
{
    const int at = int(arguments.indexOf(QStringLiteral("--cpus")));
    return at >= 0 && at + 1 < arguments.size() ? std::max(0, arguments.at(at + 1).toInt()) : 0;
}

// The first N of the processors this process may use, and the others; every one and none where
// N is 0 or not less than their number.
struct TProcessorSplit
{
    cpu_set_t first;
    cpu_set_t others;
};

inline TProcessorSplit SplitProcessors(int wanted)
{
    TProcessorSplit split;
    CPU_ZERO(&split.first);
    CPU_ZERO(&split.others);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    const bool all = wanted <= 0 || wanted >= CPU_COUNT(&allowed);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        if (all || taken++ < wanted)
            CPU_SET(cpu, &split.first);
        else
            CPU_SET(cpu, &split.others);
    }
    return split;
}

// A set of processors as `taskset -c` takes it: "0,1".
inline std::string ProcessorList(const cpu_set_t &set)
{
    std::string list;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            list += (list.empty() ? "" : ",") + std::to_string(cpu);
    }
    return list;
}

// Keeps this process and the ones it starts on the first N of the processors it may use
// (--cpus N); answers how many it runs on.
inline int PinToProcessors(const QStringList &arguments)
{
    const cpu_set_t pinned = SplitProcessors(CpusOption(arguments)).first;
    sched_setaffinity(0, sizeof pinned, &pinned);
    return CPU_COUNT(&pinned);
}
