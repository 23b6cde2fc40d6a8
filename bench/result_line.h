#pragma once

// One figure for the table scripts/bench prints: a tab-separated line that
// starts with RESULT, beside the human-readable output of each benchmark.

#include <cstdio>
#include <string>

namespace pavo::bench {

struct Result {
    std::string figure; // what was measured
    std::string measured; // the figure with its unit
    std::string reference; // what it is compared with, and its value
    double ratio = 0; // measured / reference
    double target = 0; // the largest ratio that passes; 0: none
};

inline std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

inline void PrintResult(const Result& r)
{
    const std::string target = r.target > 0 ? Format("≤ %.2f×", r.target) : "-";
    const char* verdict = r.target <= 0 ? "-" : r.ratio <= r.target ? "yes" : "NO";
    std::printf("RESULT\t%s\t%s\t%s\t%.2f×\t%s\t%s\n", r.figure.c_str(), r.measured.c_str(),
        r.reference.c_str(), r.ratio, target.c_str(), verdict);
    std::fflush(stdout);
}

} // namespace pavo::bench
