#pragma once

#include "picture/jpeg_picture.h"
#include "picture/picture_decoder.h"
#include "picture/picture_prefetch.h"

#include <filesystem>
#include <memory>

namespace pavo {

// Pictures named by scenario lines, read from the story's data folder below
// the story folder `base` and decoded with libjpeg.
// With a prefetch, a picture it has decoded from the very bytes loaded is
// taken from it instead of being decoded again.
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
    bool prefetched_ = false; // the prefetch holds what Load read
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

    // From now on the picture Prefetch() names is read and decoded on
    // another thread once StartPrefetch() is called (off by default: the
    // decoders then work as they always did).
    void EnablePrefetch();
    void Prefetch(const std::string& picture_line, TextEncoding encoding) override;
    void StartPrefetch();
    // Waits until the picture being read ahead is done (for tests).
    void WaitForPrefetch()
    {
        if (prefetch_) {
            prefetch_->Wait();
        }
    }
    // How many pictures the decoders took from the prefetch.
    std::size_t PrefetchedPicturesTaken() const { return prefetch_ ? prefetch_->taken() : 0; }

private:
    std::filesystem::path base_;
    JpegPicture::ConvertOptions options_;
    std::unique_ptr<PicturePrefetch> prefetch_;
};

} // namespace pavo
