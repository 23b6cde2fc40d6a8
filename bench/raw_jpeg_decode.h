#pragma once

// The reference decode: libjpeg-turbo used as plainly as it can be, for the
// part of a picture that a 640×480 page shows. Errors abort: the benchmarks
// only feed it good pictures.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <vector>

namespace pavo::bench {

inline std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file)
{
    // One read of the known size: the least a read into memory can cost.
    std::ifstream in(file, std::ios::binary);
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    std::vector<std::uint8_t> bytes(error ? 0 : size);
    if (!in || error || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        std::exit(1);
    }
    return bytes;
}

// The shown part's pixels, 4 bytes each (B, G, R, unused: the X server's
// 24-bit TrueColor on a little-endian machine), rows `stride` bytes apart.
struct ShownPart {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
};

// Decodes the part of `jpeg` a page shows (at most `width` x `height` from the
// top-left corner) with the floating-point inverse DCT, whose pixels the player
// shows: the columns beyond the part cropped (jpeg_crop_scanline), the rows
// below it never decoded (the decompressor is dropped after the last row read).
inline void RawShownDecode(
    const std::vector<std::uint8_t>& jpeg, ShownPart& out, int width = 640, int height = 480)
{
    jpeg_decompress_struct cinfo {};
    jpeg_error_mgr err {};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.dct_method = JDCT_FLOAT;
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    JDIMENSION offset = 0;
    JDIMENSION columns = std::min(cinfo.output_width, static_cast<JDIMENSION>(width));
    out.width = static_cast<int>(columns);
    if (columns < cinfo.output_width) {
        jpeg_crop_scanline(&cinfo, &offset, &columns); // widens it to whole blocks
    }
    const JDIMENSION rows = std::min(cinfo.output_height, static_cast<JDIMENSION>(height));
    out.height = static_cast<int>(rows);
    out.stride = std::size_t { cinfo.output_width } * 4;
    out.pixels.resize(out.stride * rows);
    while (cinfo.output_scanline < rows) {
        JSAMPROW row = out.pixels.data() + std::size_t { cinfo.output_scanline } * out.stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_destroy_decompress(&cinfo);
}

// What the reference costs per picture: the file read into memory, then the
// shown part decoded. Not inlined, so that callgrind can count it by name.
[[gnu::noinline]] inline void RawReadAndShownDecode(const std::filesystem::path& file, ShownPart& out)
{
    RawShownDecode(ReadFileBytes(file), out);
}

} // namespace pavo::bench
