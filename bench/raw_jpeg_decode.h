#pragma once

// The reference decode: libjpeg-turbo used as plainly as it can be, with the
// settings the player uses (memory source, floating-point inverse DCT, RGB
// out). Errors abort: the benchmarks only feed it good pictures.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <string>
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

inline std::string ReadFileBytesAsText(const std::filesystem::path& file)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

// Makes `cinfo` read the header of `jpeg`, with libjpeg's own error handling.
inline void ReadHeader(
    jpeg_decompress_struct& cinfo, jpeg_error_mgr& err, const std::vector<std::uint8_t>& jpeg)
{
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
}

// Decodes `jpeg` into `rgb` (resized when needed; reused across calls).
inline void RawDecode(const std::vector<std::uint8_t>& jpeg, std::vector<std::uint8_t>& rgb)
{
    jpeg_decompress_struct cinfo {};
    jpeg_error_mgr err {};
    ReadHeader(cinfo, err, jpeg);
    cinfo.dct_method = JDCT_FLOAT;
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = std::size_t { cinfo.output_width } * 3;
    rgb.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rgb.data() + std::size_t { cinfo.output_scanline } * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

// What the reference costs per picture: the file read into memory, then decoded.
// Not inlined, so that callgrind can count it apart (see page_turn_callgrind.sh).
[[gnu::noinline]] inline void RawReadAndDecode(
    const std::filesystem::path& file, std::vector<std::uint8_t>& rgb)
{
    RawDecode(ReadFileBytes(file), rgb);
}

// The least a page can cost to decode: the part it shows (at most `width` x
// `height` from the top-left corner) and nothing else, with libjpeg-turbo's
// fastest exact settings: integer inverse DCT, 4-byte pixels as the X server
// takes them, the columns beyond the part cropped (jpeg_crop_scanline), the
// rows below it never decoded (the decompressor is dropped after the last
// row read, which costs less than jpeg_skip_scanlines to the end).
inline void RawVisibleDecode(const std::vector<std::uint8_t>& jpeg, std::vector<std::uint8_t>& pixels,
    int width = 640, int height = 480)
{
    jpeg_decompress_struct cinfo {};
    jpeg_error_mgr err {};
    ReadHeader(cinfo, err, jpeg);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    JDIMENSION offset = 0;
    JDIMENSION columns = std::min(cinfo.output_width, static_cast<JDIMENSION>(width));
    if (columns < cinfo.output_width) {
        jpeg_crop_scanline(&cinfo, &offset, &columns);
    }
    const JDIMENSION rows = std::min(cinfo.output_height, static_cast<JDIMENSION>(height));
    const std::size_t stride = std::size_t { cinfo.output_width } * 4;
    pixels.resize(stride * rows);
    while (cinfo.output_scanline < rows) {
        JSAMPROW row = pixels.data() + std::size_t { cinfo.output_scanline } * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_destroy_decompress(&cinfo);
}

// The reference of a page turn: the file read into memory, then the part the
// page shows decoded. Not inlined, so that callgrind can count it apart.
[[gnu::noinline]] inline void RawReadAndVisibleDecode(
    const std::filesystem::path& file, std::vector<std::uint8_t>& pixels)
{
    RawVisibleDecode(ReadFileBytes(file), pixels);
}

} // namespace pavo::bench
