#pragma once

#include "picture/bitmap.h"
#include "picture/jpeg_error.h"
#include "picture/jpeg_file.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace pavo {

// A JPEG picture, decoded with libjpeg on request. Load takes the picture's
// open file (or its bytes in memory) and reads the header; Convert reads the
// picture again from its start and decodes it with libjpeg's floating-point
// inverse DCT, at full size or only the part that is shown, reading no
// further than that needs. Data that stops early is ended with an
// end-of-image marker, warnings are ignored (a damaged picture shows as far
// as it decodes), and a fatal fault throws JpegError with libjpeg's message
// code.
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

    // Takes the picture file, or the file's whole content. A file or content
    // that is not empty must start with a valid JPEG header (every marker up
    // to the first scan) of at most kMaxPixels pixels, else JpegError; an
    // empty one loads, and fails at Convert. A failed Load leaves the picture
    // as it was.
    void Load(JpegFile file);
    void Load(std::vector<std::uint8_t> content);

    int width() const { return width_; }
    int height() const { return height_; }

    // Throws JpegError for a fatal fault (an empty content is one), and
    // TooManyScansError past kMaxScans. The pixels of `recycled`, a bitmap no
    // longer needed, are reused when large enough, so a page turn needs no
    // fresh memory; memory more than twice the size needed is given back
    // instead, so one huge picture is not held for the rest of the story.
    Bitmap Convert(const ConvertOptions& options, Bitmap recycled = {});
    Bitmap Convert() { return Convert(ConvertOptions {}); }

private:
    using Source = std::variant<std::vector<std::uint8_t>, JpegFile>;
    void Take(Source source, bool empty);

    Source source_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace pavo
