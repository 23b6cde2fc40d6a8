/*
 * Turns libjpeg message codes into the program's own errors: a code thrown without text gets the
 * library's fixed wording where it has one, and is sorted into a refusal only when asked.
 */
#include "picture/jpeg_error.h"

#include "picture/jpeg_decompressor.h"

#include <jerror.h>

namespace pavo {

JpegError::JpegError(int message_code, std::string decoder_text)
    : ProgramError(
        "JPEG エラー #" + std::to_string(message_code), "JPEG error #" + std::to_string(message_code))
    , code_(message_code)
    , decoder_text_(decoder_text.empty() ? JpegMessageText(message_code) : std::move(decoder_text))
{
}

PictureRefusal JpegError::refusal() const
{
    switch (code_) {
    case JERR_NO_SOI:
        return PictureRefusal::NotJpeg;
    case JERR_IMAGE_TOO_BIG:
        return PictureRefusal::TooManyPixels;
    case JERR_INPUT_EMPTY:
        return PictureRefusal::Empty;
    default:
        // Codes the program raises itself land here too, such as JERR_OUT_OF_MEMORY from Convert.
        return PictureRefusal::Damaged;
    }
}

TooManyScansError::TooManyScansError(int max_scans)
    : ProgramError("JPEG エラー: スキャンが " + std::to_string(max_scans) + " を超えています")
{
}

} // namespace pavo
