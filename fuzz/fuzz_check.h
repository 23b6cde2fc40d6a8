#pragma once

// Checks for the fuzz targets: a broken invariant aborts, which libFuzzer
// reports as a crash and saves the input that caused it.

#include <cstdio>
#include <cstdlib>

namespace pavo::fuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::abort();
}

} // namespace pavo::fuzz

#define PAVO_FUZZ_CHECK(condition)                                                                           \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            ::pavo::fuzz::Fail(#condition, __FILE__, __LINE__);                                              \
        }                                                                                                    \
    } while (false)
