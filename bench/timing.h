#pragma once

// Timing helpers shared by the benchmarks: a monotonic clock and medians.

#include <algorithm>
#include <chrono>
#include <vector>

namespace pavo::bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Medians, not means: this machine is shared and a stray stall must not count.
inline double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs `work` and returns how long it took, in milliseconds.
template <typename Work> double TimeMs(Work&& work)
{
    const auto start = Clock::now();
    work();
    return Milliseconds(Clock::now() - start);
}

} // namespace pavo::bench
