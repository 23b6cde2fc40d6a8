#pragma once

// Makes JPEG pictures for tests with libjpeg's compressor.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <jpeglib.h>
#include <vector>

namespace pavo::testing {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
    int r, g, b;
};

struct CompressOptions {
    int quality = 90;
    bool progressive = false;
    bool arithmetic = false;
    // For 4-component input: which colour space the file stores, and whether
    // it carries an Adobe APP14 marker.
    J_COLOR_SPACE file_space = JCS_UNKNOWN; // UNKNOWN: libjpeg's default for the input
    bool adobe_marker = true;
    // The first component's sampling factors (0: libjpeg's default, 2 x 2
    // for YCbCr) and the restart interval in rows of blocks (0: none).
    int luma_h_samp = 0;
    int luma_v_samp = 0;
    int restart_rows = 0;
};

// Compresses `samples` (width * height * components, row by row).
inline Bytes Compress(int width, int height, int components, J_COLOR_SPACE in_space,
    const std::vector<std::uint8_t>& samples, const CompressOptions& options = {})
{
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr err {};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = in_space;
    jpeg_set_defaults(&cinfo);
    if (options.file_space != JCS_UNKNOWN) {
        jpeg_set_colorspace(&cinfo, options.file_space);
    }
    if (components == 4) {
        cinfo.write_Adobe_marker = options.adobe_marker ? TRUE : FALSE;
    }
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.luma_h_samp > 0) {
        cinfo.comp_info[0].h_samp_factor = options.luma_h_samp;
        cinfo.comp_info[0].v_samp_factor = options.luma_v_samp;
    }
    cinfo.restart_in_rows = options.restart_rows;
    if (options.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * components;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data() + cinfo.next_scanline * row_bytes);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// An RGB picture whose colour at (x, y) is `colour(x, y)`.
inline Bytes RgbPicture(
    int width, int height, const std::function<Rgb(int, int)>& colour, const CompressOptions& options = {})
{
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            samples.push_back(static_cast<std::uint8_t>(c.r));
            samples.push_back(static_cast<std::uint8_t>(c.g));
            samples.push_back(static_cast<std::uint8_t>(c.b));
        }
    }
    return Compress(width, height, 3, JCS_RGB, samples, options);
}

// A picture of one colour.
inline Bytes SolidPicture(int width, int height, Rgb colour)
{
    return RgbPicture(width, height, [colour](int, int) { return colour; });
}

// `jpeg` with its last scan (start-of-scan marker up to the end-of-image
// marker) repeated `extra` more times: a refinement scan over and over, which
// libjpeg only warns about and decodes again each time.
inline Bytes RepeatLastScan(const Bytes& jpeg, int extra)
{
    std::size_t last_scan = jpeg.size();
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            last_scan = i;
        }
    }
    const std::size_t end = jpeg.size() - 2; // libjpeg ends every file with 0xFF 0xD9
    if (last_scan >= end || jpeg[end] != 0xFF || jpeg[end + 1] != 0xD9) {
        std::abort();
    }
    Bytes repeated(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
    for (int i = 0; i < extra; ++i) {
        repeated.insert(repeated.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(last_scan),
            jpeg.begin() + static_cast<std::ptrdiff_t>(end));
    }
    repeated.insert(repeated.end(), { 0xFF, 0xD9 });
    return repeated;
}

// The number of start-of-scan markers in a JPEG written by libjpeg (whose
// headers and entropy-coded data never hold 0xFF 0xDA otherwise).
inline int CountScans(const Bytes& jpeg)
{
    int scans = 0;
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
        scans += jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA ? 1 : 0;
    }
    return scans;
}

inline void WriteBytes(const std::filesystem::path& file, const Bytes& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace pavo::testing
