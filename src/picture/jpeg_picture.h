#pragma once

#include "picture/bitmap.h"
#include "picture/jpeg_error.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace pavo {

// A JPEG picture held in memory, decoded with libjpeg on request.
// Load keeps the bytes and reads the header; Convert decodes with the
// floating-point inverse DCT, at full size or only the part that is shown. Data that stops early is ended
// with an end-of-image marker, warnings are ignored (a damaged picture shows as far as it decodes), and a
// fatal fault throws JpegError with libjpeg's message code.
class JpegPicture {
public:
    // The largest picture accepted: 50 million pixels, more than an 8K screen
    // (7680 x 4320 is 33 million) and far more than any story page needs. Its
    // bitmap takes at most 150 MB, and libjpeg's coefficient buffer for a
    // progressive one at most 400 MB more. Larger headers fail at Load with
    // JERR_IMAGE_TOO_BIG, before any pixel memory is taken.
    static constexpr std::uint64_t kMaxPixels = 50'000'000;

    // The most scans a picture may have. libjpeg writes 10 for a progressive
    // colour picture (6 per component for CMYK) and encoders that tune their
    // scans stay well under 100. Every scan of a progressive picture walks
    // the whole picture again, so a file that repeats its scans would keep
    // the decoder busy for minutes; past this Convert throws
    // TooManyScansError.
    static constexpr int kMaxScans = 100;

    // The largest picture file read: what a picture within kMaxPixels can
    // need. Noise at quality 100 without subsampling takes about 1.4 bytes
    // per sample; two bytes for each of up to four samples per pixel, plus
    // 16 MiB for markers (profiles, thumbnails, comments).
    static constexpr std::uintmax_t kMaxFileBytes = kMaxPixels * 4 * 2 + (std::uintmax_t { 16 } << 20);

    struct ConvertOptions {
        // Quantize every picture to at most 236 colours, as for a display of
        // eight or fewer bits per pixel. Greyscale pictures always are.
        bool quantize_all = false;
        // Only the top-left part of this size is shown (0: the whole
        // picture). The bitmap then holds that part alone, with exactly the
        // pixels the whole picture has there, and any fault of the data below
        // or beside it fails Convert as it fails a whole decode.
        int shown_width = 0;
        int shown_height = 0;
    };

    // Takes the file's whole content. A non-empty content must start with a
    // valid JPEG header (every marker up to the first scan) of at most
    // kMaxPixels pixels, else JpegError.
    void Load(std::vector<std::uint8_t> content);

    int width() const { return width_; }
    int height() const { return height_; }

    // Throws JpegError for a fatal fault (an empty content is one), and
    // TooManyScansError past kMaxScans. The pixels of `recycled`, a bitmap no
    // longer needed, are reused when large enough, so a page turn needs no
    // fresh memory; memory more than twice the size needed is given back
    // instead, so one huge picture is not held for the rest of the story.
    // Once `*cancel` is set, Convert gives up soon with DecodeCancelled.
    Bitmap Convert(
        const ConvertOptions& options, Bitmap recycled = {}, const std::atomic<bool>* cancel = nullptr) const;
    Bitmap Convert() const { return Convert(ConvertOptions {}); }

    // The content Load took.
    const std::vector<std::uint8_t>& bytes() const { return content_; }

private:
    std::vector<std::uint8_t> content_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace pavo
