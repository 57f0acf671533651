#pragma once

// What the benchmark programs measure with: wall time, medians, and this process's memory.

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <vector>

// How long a job takes, in seconds.
template<typename Job> double Seconds(Job &&job)
{
    QElapsedTimer clock;
    clock.start();
    job();
    return double(clock.nsecsElapsed()) / 1e9;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A field of /proc/self/status given in kilobytes ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline long ProcKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Makes the peak resident size (VmHWM) start again from the present one.
inline void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
        qFatal("cannot reset the peak resident size");
}
