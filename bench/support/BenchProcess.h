#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

// Helpers shared by the benchmarks: monotonic clock readings that mean the same in every
// process of the machine, medians, and the ratio line every benchmark prints.
namespace bench {

inline qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// "name: ours 12.3 ms, baseline 10.0 ms, ratio 1.23 (goal at most 1.5)"
inline void printRatio(const char* name, double ours, double baseline, const char* baselineName,
                       double goal, const char* unit = "ms")
{
    std::printf("%s: ours %.1f %s, %s %.1f %s, ratio %.2f (goal at most %.2f)%s\n", name, ours,
                unit, baselineName, baseline, unit, ours / baseline, goal,
                ours / baseline <= goal ? "" : "  ** above goal **");
    std::fflush(stdout);
}

} // namespace bench
