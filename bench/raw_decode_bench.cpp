// The reference decode of one JPEG file: read into memory, decoded with
// libjpeg-turbo directly (see raw_jpeg_decode.h). Prints the median in ms.
// Usage: raw_decode_bench FILE [repetitions]

#include "raw_jpeg_decode.h"
#include "timing.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: raw_decode_bench FILE [repetitions]\n");
        return 2;
    }
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 31;
    std::vector<std::uint8_t> rgb;
    std::vector<double> ms;
    pavo::bench::RawReadAndDecode(argv[1], rgb);
    for (int i = 0; i < repetitions; ++i) {
        ms.push_back(pavo::bench::TimeMs([&] { pavo::bench::RawReadAndDecode(argv[1], rgb); }));
    }
    std::printf("%.3f\n", pavo::bench::Median(ms));
    return 0;
}
