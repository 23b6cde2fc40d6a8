#pragma once

#include "core/text_encoding.h"
#include "picture/bitmap.h"
#include "picture/jpeg_picture.h"

#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pavo {

// The picture the next page turn will preload, read and decoded on another
// thread while the reader looks at the page: the turn then only checks that
// the file still holds the bytes that were decoded, and takes the bitmap.
// Anything that went wrong is left for the turn to meet again itself, so
// errors reach the reader exactly when and as they would without this.
class PicturePrefetch {
public:
    // Pictures are read below the story folder `base` and decoded with
    // `options`, as the decoders that take them would.
    PicturePrefetch(std::filesystem::path base, JpegPicture::ConvertOptions options);
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // The picture of `picture_line` (in `encoding`) is the one to read next;
    // a prefetch asked for earlier and not started is forgotten.
    void Ask(const std::string& picture_line, TextEncoding encoding);
    // Starts reading the picture asked for, if any; a prefetch that runs is
    // waited for and dropped first. (The window starts it once the page is
    // on screen, so that it does not compete with drawing it.)
    void Start();

    // True when the prefetch read exactly `bytes` for this line and decoded
    // them; Take() then hands the bitmap over. A prefetch of another line is
    // not waited for.
    bool Holds(
        const std::string& picture_line, TextEncoding encoding, const std::vector<std::uint8_t>& bytes);
    // The bitmap Holds() found, once; the memory of `recycled` is kept for
    // the next prefetch.
    Bitmap Take(Bitmap recycled);

    // Waits until the picture being read ahead is done (for tests).
    void Wait() { Finish(); }
    // How many prefetched pictures were taken (for tests and benchmarks).
    std::size_t taken() const { return taken_; }

private:
    struct Result {
        bool decoded = false;
        std::vector<std::uint8_t> bytes;
        Bitmap bitmap;
    };
    void Finish();

    std::filesystem::path base_;
    JpegPicture::ConvertOptions options_;
    Bitmap spare_; // memory for the next prefetch
    std::optional<std::pair<std::string, TextEncoding>> asked_;
    std::string running_line_;
    TextEncoding running_encoding_ {};
    std::future<Result> running_;
    std::optional<Result> finished_;
    std::size_t taken_ = 0;
};

} // namespace pavo
