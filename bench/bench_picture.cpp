// Writes a photo-like JPEG (see photo_picture.h) for the benchmark scripts.
// Usage: bench_picture FILE WIDTH HEIGHT SEED [R,G,B of a marker band]

#include "photo_picture.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench_picture FILE WIDTH HEIGHT SEED [R,G,B]\n");
        return 2;
    }
    pavo::bench::PhotoOptions options;
    options.width = std::atoi(argv[2]);
    options.height = std::atoi(argv[3]);
    options.seed = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10));
    if (argc > 5
        && std::sscanf(argv[5], "%d,%d,%d", &options.marker_r, &options.marker_g, &options.marker_b) != 3) {
        std::fprintf(stderr, "bench_picture: the marker is R,G,B\n");
        return 2;
    }
    if (options.width <= 0 || options.height <= 0) {
        std::fprintf(stderr, "bench_picture: bad size\n");
        return 2;
    }
    pavo::testing::WriteBytes(argv[1], pavo::bench::PhotoPicture(options));
    return 0;
}
