#pragma once

#include <cstdint>
#include <vector>

namespace pavo {

// A decoded picture. Rows are `stride` bytes apart (a multiple of four, so a
// toolkit image can wrap the pixels without copying them).
struct Bitmap {
    enum class Format {
        Rgb24, // three bytes per pixel: red, green, blue
        Indexed8, // one byte per pixel, an index into `palette`
    };

    int width = 0;
    int height = 0;
    int stride = 0;
    Format format = Format::Rgb24;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint32_t> palette; // 0xAARRGGBB, Indexed8 only
};

} // namespace pavo
