#pragma once

#include "picture/bitmap.h"

#include <filesystem>
#include <ostream>
#include <string>

namespace pavo {

// Turns the part of a picture a page shows into an image a web page holds
// in itself: a data: URI ("data:image/jpeg;base64,..."), empty when it
// cannot.
class PictureEmbedding {
public:
    virtual ~PictureEmbedding() = default;
    virtual std::string DataUri(const Bitmap& shown) = 0;
};

// Writes the story below `story_root` as the player reads it, page by page
// from page 1 to the end (the player's own presenter and music channel, over
// controls that only record): with `pictures`, one self-contained HTML page
// in UTF-8 where each page has its number, the part of its picture the
// player shows (embedded; a picture that cannot be shown is said so), its
// text lines as text and as the picture's alternative text, and its sound
// cue as a note; without, the text of every page as plain UTF-8 under its
// number. Nothing is kept of a page once it is written. False without a
// scenario, `why` then saying why.
bool WriteTranscript(
    const std::filesystem::path& story_root, PictureEmbedding* pictures, std::ostream& out, std::string& why);

} // namespace pavo
