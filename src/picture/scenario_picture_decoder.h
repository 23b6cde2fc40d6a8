#pragma once

#include "picture/jpeg_picture.h"
#include "picture/picture_decoder.h"

#include <filesystem>
#include <memory>

namespace pavo {

// Pictures named by scenario lines, read from the story's data folder below
// the story folder `base` and decoded with libjpeg. The file stays open from
// Load to Convert, which reads it as far as the decoder needs.
class ScenarioPictureDecoder final : public PictureDecoder {
public:
    ScenarioPictureDecoder(std::filesystem::path base, JpegPicture::ConvertOptions options);
    void Load(std::int64_t line, const std::string& picture_line, TextEncoding encoding) override;
    Bitmap Convert(Bitmap recycled) override;

private:
    std::filesystem::path base_;
    JpegPicture::ConvertOptions options_;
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

private:
    std::filesystem::path base_;
    JpegPicture::ConvertOptions options_;
};

} // namespace pavo
