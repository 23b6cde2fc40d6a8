#pragma once

#include "picture/bitmap.h"

#include <cstdint>
#include <vector>

namespace pavo {

// A JPEG picture held in memory, decoded with libjpeg on request.
// Load keeps the bytes and reads the header; Convert decodes at full size with
// the floating-point inverse DCT. Data that stops early is ended with an
// end-of-image marker, warnings are ignored (a damaged picture shows as far as
// it decodes), and a fatal fault throws JpegError with libjpeg's message code.
class JpegPicture {
public:
    struct ConvertOptions {
        // Quantize every picture to at most 236 colours, as for a display of
        // eight or fewer bits per pixel. Greyscale pictures always are.
        bool quantize_all = false;
    };

    // Takes the file's whole content. A non-empty content must start with a
    // valid JPEG header (every marker up to the first scan), else JpegError.
    void Load(std::vector<std::uint8_t> content);

    int width() const { return width_; }
    int height() const { return height_; }

    // Throws JpegError for a fatal fault; an empty content is one. The pixels
    // of `recycled`, a bitmap no longer needed, are reused when large enough:
    // a page turn then needs no fresh memory.
    Bitmap Convert(const ConvertOptions& options, Bitmap recycled = {}) const;
    Bitmap Convert() const { return Convert(ConvertOptions {}); }

private:
    std::vector<std::uint8_t> content_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace pavo
