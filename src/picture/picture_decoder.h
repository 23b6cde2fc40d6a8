#pragma once

#include "core/text_encoding.h"
#include "picture/bitmap.h"
#include "picture/jpeg_error.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pavo {

// The picture decoder of one ShowPage call: loading opens the file (refused
// above the size a picture within the pixel limit can need) and reads its
// header, converting decodes it into a bitmap, reading the file no further
// than the decoder needs.
class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    // `picture_line` is scenario line `line` (0-based), in the scenario's
    // `encoding`; the file is "data\" + that line. Throws when the file is
    // missing, unreadable, too large or has no valid JPEG header.
    virtual void Load(std::int64_t line, const std::string& picture_line, TextEncoding encoding) = 0;
    // Throws JpegError on a fatal decoder fault (an empty file is one). The
    // new bitmap may take over the memory of `recycled`.
    virtual Bitmap Convert(Bitmap recycled) = 0;
};

class PictureDecoderFactory {
public:
    virtual ~PictureDecoderFactory() = default;
    virtual std::unique_ptr<PictureDecoder> MakeDecoder() = 0;
};

} // namespace pavo
