#pragma once

#include "core/text_encoding.h"
#include "picture/bitmap.h"

#include <filesystem>
#include <optional>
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
        DecodeFailed, // the decoder fails on it (an empty file included)
    };
    Verdict verdict = Verdict::Shown;
    // Why, in English: the file's reason; for TooManyPixels the limit ("at
    // most N pixels"); for DecodeFailed the decoder's message number and,
    // where it has one without parameters, its text, or "the file is empty".
    std::string detail;
    // Shown: where its data stopped before its end, as Bitmap tells it.
    std::optional<int> data_ended_at_row;
    int width = 0; // the whole picture's size when it is shown
    int height = 0;
    Bitmap picture; // Shown: the whole picture, decoded
};

// Loads and decodes the picture of `picture_line` below the story folder
// `root` exactly as a page does (whole, with the default colours).
PictureInspection InspectPicture(
    const std::filesystem::path& root, const std::string& picture_line, TextEncoding encoding);

} // namespace pavo
