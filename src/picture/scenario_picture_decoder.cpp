#include "picture/scenario_picture_decoder.h"

#include "core/data_path.h"
#include "core/story_files.h"

namespace pavo {

ScenarioPictureDecoder::ScenarioPictureDecoder(
    std::filesystem::path base, JpegPicture::ConvertOptions options, PicturePrefetch* prefetch)
    : base_(std::move(base))
    , options_(options)
    , prefetch_(prefetch)
{
}

void ScenarioPictureDecoder::Load(
    std::int64_t /*line*/, const std::string& picture_line, TextEncoding encoding)
{
    // A file longer than any picture within the pixel limit can be is not read.
    std::vector<std::uint8_t> bytes = ReadFileBytes(ResolveDataPath(picture_line, base_, encoding),
        ShownDataName(picture_line, encoding), JpegPicture::kMaxFileBytes);
    prefetched_ = prefetch_ && prefetch_->Holds(picture_line, encoding, bytes);
    picture_.Load(std::move(bytes));
}

Bitmap ScenarioPictureDecoder::Convert(Bitmap recycled)
{
    if (prefetched_) {
        prefetched_ = false;
        return prefetch_->Take(std::move(recycled));
    }
    return picture_.Convert(options_, std::move(recycled));
}

std::unique_ptr<PictureDecoder> ScenarioPictureDecoderFactory::MakeDecoder()
{
    return std::make_unique<ScenarioPictureDecoder>(base_, options_, prefetch_.get());
}

void ScenarioPictureDecoderFactory::EnablePrefetch()
{
    if (!prefetch_) {
        prefetch_ = std::make_unique<PicturePrefetch>(base_, options_);
    }
}

void ScenarioPictureDecoderFactory::Prefetch(const std::string& picture_line, TextEncoding encoding)
{
    if (prefetch_) {
        prefetch_->Ask(picture_line, encoding);
    }
}

void ScenarioPictureDecoderFactory::StartPrefetch()
{
    if (prefetch_) {
        prefetch_->Start();
    }
}

} // namespace pavo
