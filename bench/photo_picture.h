/*
 * Paints an RGB picture in memory pixel by pixel and returns it compressed as JPEG. Discs are
 * placed first, then each pixel sums gradients, the discs covering it and noise, unless the marker
 * band replaces all three. Every pseudo-random choice is hashed from the seed and an index, with
 * no state kept between calls, so equal options give equal samples.
 */
#pragma once

// Photo-like JPEG pictures for the benchmarks. A flat test card would decode
// faster than the pictures stories hold, so these have soft gradients, a few
// shapes and sensor-like noise, at quality 85.

#include "support/jpeg_writer.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace pavo::bench {

struct PhotoOptions {
    int width = 640;
    int height = 480;
    std::uint32_t seed = 1;
    int quality = 85;
    // A flat band of this colour across the middle sixth of the rows, for
    // finding the picture on screen; none when negative.
    int marker_r = -1, marker_g = 0, marker_b = 0;
};

namespace detail {

// Xorshifts and odd multiplications are each reversible, so different inputs never share a result;
// 0 maps to 0.
inline std::uint32_t Hash(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Limits the value before the cast, since converting an out-of-range double to uint8_t is
// undefined. Fractions are cut off: 254.9 becomes 254.
inline std::uint8_t Clamp(double value)
{
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

} // namespace detail

inline testing::Bytes PhotoPicture(const PhotoOptions& o)
{
    const double w = o.width;
    const double h = o.height;
    // Seeds 97 apart share their gradients but still differ in discs and noise.
    const double phase = (o.seed % 97) * 0.37;
    // A few soft discs, placed by the seed.
    struct Disc {
        double x, y, r2;
        double dr, dg, db;
    };
    std::vector<Disc> discs;
    for (std::uint32_t i = 0; i < 6; ++i) {
        const std::uint32_t k = detail::Hash(o.seed * 31 + i);
        // From 0.06 to 0.225 of the width; at 640, about 38 to 144 pixels.
        const double radius = (0.06 + (k % 100) / 600.0) * w;
        discs.push_back({ (k % 1000) / 1000.0 * w, ((k >> 10) % 1000) / 1000.0 * h, radius * radius,
            static_cast<double>(static_cast<int>(k >> 20) % 90 - 45),
            static_cast<double>(static_cast<int>(k >> 8) % 90 - 45),
            static_cast<double>(static_cast<int>(k >> 14) % 90 - 45) });
    }
    // For 480 rows the band covers 200 to 279.
    const int band_top = o.height * 5 / 12;
    const int band_bottom = o.height * 7 / 12;

    std::vector<std::uint8_t> samples(static_cast<std::size_t>(o.width) * o.height * 3);
    std::uint8_t* out = samples.data();
    for (int y = 0; y < o.height; ++y) {
        const bool in_band = o.marker_r >= 0 && y >= band_top && y < band_bottom;
        for (int x = 0; x < o.width; ++x, out += 3) {
            if (in_band) {
                out[0] = static_cast<std::uint8_t>(o.marker_r);
                out[1] = static_cast<std::uint8_t>(o.marker_g);
                out[2] = static_cast<std::uint8_t>(o.marker_b);
                // The loop header still advances `out` by 3 here.
                continue;
            }
            const double u = x / w;
            const double v = y / h;
            double r = 90 + 80 * u + 35 * std::sin(7.1 * u + phase) * std::cos(5.3 * v);
            double g = 70 + 60 * v + 30 * std::sin(4.7 * v + 1.3 * phase + 9.0 * u * v);
            double b = 150 - 70 * v + 25 * std::cos(6.1 * u - phase);
            for (const Disc& d : discs) {
                const double dx = x - d.x;
                const double dy = y - d.y;
                // 1 at the centre, 0 on the rim, negative outside; comparing squares avoids a
                // root.
                const double inside = 1 - (dx * dx + dy * dy) / d.r2;
                if (inside > 0) {
                    // Fades the tint near the rim: 0.05 gives half strength.
                    const double soft = inside > 0.1 ? 1 : inside * 10;
                    r += d.dr * soft;
                    g += d.dg * soft;
                    b += d.db * soft;
                }
            }
            // One hash per pixel serves all three channels through different bits, each giving -12
            // to 12.
            const std::uint32_t n
                = detail::Hash(static_cast<std::uint32_t>(y * o.width + x) ^ (o.seed * 0x9e3779b9U));
            const double noise = static_cast<double>(n % 25) - 12;
            out[0] = detail::Clamp(r + noise);
            out[1] = detail::Clamp(g + static_cast<double>((n >> 8) % 25) - 12);
            out[2] = detail::Clamp(b + static_cast<double>((n >> 16) % 25) - 12);
        }
    }
    testing::CompressOptions compress;
    compress.quality = o.quality;
    return testing::Compress(o.width, o.height, 3, JCS_RGB, samples, compress);
}

} // namespace pavo::bench
