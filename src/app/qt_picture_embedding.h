#pragma once

#include "check/story_transcript.h"

namespace pavo {

// A page's picture as a JPEG in a data: URI, encoded by Qt (PNG where Qt
// has no JPEG writer).
class QtPictureEmbedding final : public PictureEmbedding {
public:
    std::string DataUri(const Bitmap& shown) override;
};

} // namespace pavo
