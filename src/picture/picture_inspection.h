#pragma once

#include "core/text_encoding.h"

#include <filesystem>
#include <string>

namespace pavo {

// What the player makes of one picture of a story, told without the
// decoder's own codes: whether it shows, why not, and its size.
struct PictureInspection {
    enum class Verdict {
        Shown, // it loads and decodes
        Unreadable, // the file cannot be opened or read
        FileTooLarge, // larger than any picture the decoder accepts
        NotJpeg, // the file does not start like a JPEG file
        TooManyPixels, // the header declares more pixels than the decoder accepts
        LoadFailed, // its header does not read, for another reason
        Empty, // the file holds no byte: decoding fails
        DecodeFailed, // the header reads, decoding fails
    };
    Verdict verdict = Verdict::Shown;
    // What failed, in English: the file's reason, or the decoder's own words.
    std::string detail;
    int width = 0; // the whole picture's size, once its header reads
    int height = 0;
};

// Loads and decodes the picture of `picture_line` below the story folder
// `root` exactly as a page does (whole, with the default colours).
PictureInspection InspectPicture(
    const std::filesystem::path& root, const std::string& picture_line, TextEncoding encoding);

} // namespace pavo
