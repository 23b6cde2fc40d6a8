// The reference decode of pictures: each file read into memory and the part a
// 640×480 page shows decoded with libjpeg-turbo directly (see
// raw_jpeg_decode.h). Prints the sum of the files' medians in ms.
// Usage: raw_decode_bench REPETITIONS FILE...
// With 0 repetitions each file is decoded once and nothing is printed: for
// callgrind, which counts RawReadAndShownDecode by name.

#include "raw_jpeg_decode.h"
#include "timing.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: raw_decode_bench REPETITIONS FILE...\n");
        return 2;
    }
    const int repetitions = std::max(0, std::atoi(argv[1]));
    pavo::bench::ShownPart part;
    double total_ms = 0;
    for (int f = 2; f < argc; ++f) {
        pavo::bench::RawReadAndShownDecode(argv[f], part); // warms the file's pages and the allocator
        std::vector<double> ms;
        for (int i = 0; i < repetitions; ++i) {
            ms.push_back(pavo::bench::TimeMs([&] { pavo::bench::RawReadAndShownDecode(argv[f], part); }));
        }
        total_ms += pavo::bench::Median(ms);
    }
    if (repetitions > 0) {
        std::printf("%.3f\n", total_ms);
    }
    return 0;
}
