#pragma once

#include <cstdint>
#include <vector>

namespace pavo {

// A decoded picture. Rows are `stride` bytes apart (a multiple of four, so a
// toolkit image can wrap the pixels without copying them).
struct Bitmap {
    enum class Format {
        // Four bytes per pixel: the 32-bit word 0xFFRRGGBB in the machine's
        // byte order (blue, green, red, 0xFF on a little-endian machine), the
        // layout toolkits draw opaque pixels from without converting them.
        Xrgb32,
        Indexed8, // one byte per pixel, an index into `palette`
    };

    int width = 0;
    int height = 0;
    int stride = 0;
    Format format = Format::Xrgb32;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint32_t> palette; // 0xAARRGGBB, Indexed8 only
};

constexpr int BytesPerPixel(Bitmap::Format format)
{
    return format == Bitmap::Format::Indexed8 ? 1 : 4;
}

} // namespace pavo
