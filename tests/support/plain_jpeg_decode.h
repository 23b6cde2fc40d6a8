#pragma once

// libjpeg's own decode, for tests that compare the program's pixels with it.

#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <functional>
#include <jpeglib.h>
#include <vector>

namespace pavo::testing {

struct PlainDecoded {
    int width = 0;
    int height = 0;
    int components = 0; // per pixel, in `samples`
    std::vector<std::uint8_t> samples; // row after row
};

// Decodes `jpeg` with libjpeg's own code and error handling (a fault aborts
// the test program): `prepare` sets the decompressor up after the header is
// read (colour space, inverse DCT), `started` sees it after
// jpeg_start_decompress.
inline PlainDecoded PlainJpegDecode(const std::vector<std::uint8_t>& jpeg,
    const std::function<void(jpeg_decompress_struct&)>& prepare,
    const std::function<void(jpeg_decompress_struct&)>& started = {})
{
    jpeg_decompress_struct cinfo {};
    jpeg_error_mgr err {};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    prepare(cinfo);
    jpeg_start_decompress(&cinfo);
    if (started) {
        started(cinfo);
    }
    PlainDecoded decoded { static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
        cinfo.output_components, {} };
    const std::size_t row_bytes
        = std::size_t { cinfo.output_width } * static_cast<unsigned>(cinfo.output_components);
    decoded.samples.resize(row_bytes * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = decoded.samples.data() + std::size_t { cinfo.output_scanline } * row_bytes;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return decoded;
}

} // namespace pavo::testing
