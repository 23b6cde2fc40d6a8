/*
 * Loads the picture a scenario line names and decodes it, or takes the bitmap from the read-ahead.
 * Convert relies on the bytes, line and encoding of the last Load. The factory owns the
 * PicturePrefetch and its decoders hold a plain pointer to it, so they must not outlive the
 * factory.
 */
#include "picture/scenario_picture_decoder.h"

#include "core/data_path.h"
#include "picture/jpeg_file.h"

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
    picture_.Load(
        ReadJpegFile(ResolveDataPath(picture_line, base_, encoding), ShownDataName(picture_line, encoding)));
    // Set only after the picture loaded, so a throwing read leaves the earlier line and encoding.
    picture_line_ = picture_line;
    encoding_ = encoding;
}

Bitmap ScenarioPictureDecoder::Convert(Bitmap recycled)
{
    if (prefetch_) {
        if (std::optional<Bitmap> read_ahead
            = prefetch_->Take(picture_line_, encoding_, picture_.bytes(), recycled)) {
            return std::move(*read_ahead);
        }
    }
    // Take moves from `recycled` only when it returns a bitmap, so its memory is still available
    // here.
    return picture_.Convert(options_, std::move(recycled));
}

std::unique_ptr<PictureDecoder> ScenarioPictureDecoderFactory::MakeDecoder()
{
    return std::make_unique<ScenarioPictureDecoder>(base_, options_, prefetch_.get());
}

void ScenarioPictureDecoderFactory::EnablePrefetch()
{
    // A repeated call keeps the existing object, which decoders may point to.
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

void ScenarioPictureDecoderFactory::PageOnScreen()
{
    if (prefetch_) {
        prefetch_->Start();
    }
}

} // namespace pavo
