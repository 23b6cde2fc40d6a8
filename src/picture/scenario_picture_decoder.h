#pragma once

#include "picture/jpeg_picture.h"
#include "picture/picture_decoder.h"
#include "picture/picture_prefetch.h"

#include <filesystem>
#include <memory>

namespace pavo {

// Pictures named by scenario lines, read from the story's data folder below
// the story folder `base` and decoded with libjpeg. With a read-ahead, a
// picture it has decoded from the very bytes loaded is taken from it instead
// of being decoded again.
class ScenarioPictureDecoder final : public PictureDecoder {
public:
    ScenarioPictureDecoder(
        std::filesystem::path base, JpegPicture::ConvertOptions options, PicturePrefetch* prefetch = nullptr);
    void Load(std::int64_t line, const std::string& picture_line, TextEncoding encoding) override;
    Bitmap Convert(Bitmap recycled) override;

private:
    std::filesystem::path base_;
    JpegPicture::ConvertOptions options_;
    PicturePrefetch* prefetch_;
    std::string picture_line_; // what Load read
    TextEncoding encoding_ {};
    JpegPicture picture_;
};

class ScenarioPictureDecoderFactory final : public PictureDecoderFactory {
public:
    // Pictures are read below the story folder `base` (the folder that holds
    // data/).
    ScenarioPictureDecoderFactory(JpegPicture::ConvertOptions options, std::filesystem::path base)
        : base_(std::move(base))
        , options_(options)
    {
    }
    std::unique_ptr<PictureDecoder> MakeDecoder() override;

    // The factory alone keeps the read-ahead: the presenter names the
    // picture the next turn loads (Prefetch), the window says when a page is
    // on screen, and the decoders take what was read. Off by default: the
    // decoders then work as they always did.
    void EnablePrefetch();
    void Prefetch(const std::string& picture_line, TextEncoding encoding) override;
    // The page is on screen: the picture named last is read and decoded on
    // another thread from now on, so as not to compete with drawing the page.
    void PageOnScreen();
    // Waits until the picture being read ahead is done (for tests).
    void WaitForPrefetch()
    {
        if (prefetch_) {
            prefetch_->Wait();
        }
    }
    // How many reads ahead the page-on-screen moments started.
    std::size_t ReadsAheadStarted() const { return prefetch_ ? prefetch_->started() : 0; }
    // How many pictures the decoders took from the prefetch.
    std::size_t PrefetchedPicturesTaken() const { return prefetch_ ? prefetch_->taken() : 0; }

private:
    std::filesystem::path base_;
    JpegPicture::ConvertOptions options_;
    std::unique_ptr<PicturePrefetch> prefetch_;
};

} // namespace pavo
