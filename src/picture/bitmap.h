#pragma once

#include <cstdint>
#include <optional>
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
    // Where the file's data stopped before the picture's end, if it did: the
    // rows decoded from the data before it, or -1 for a picture of several
    // scans, whose later scans are then incomplete; the decoder filled in the
    // rest.
    std::optional<int> data_ended_at_row;
};

constexpr int BytesPerPixel(Bitmap::Format format)
{
    return format == Bitmap::Format::Indexed8 ? 1 : 4;
}

} // namespace pavo
