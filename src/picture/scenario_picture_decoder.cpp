#include "picture/scenario_picture_decoder.h"

#include "core/data_path.h"
#include "core/story_files.h"

namespace pavo {

ScenarioPictureDecoder::ScenarioPictureDecoder(
    std::filesystem::path base, JpegPicture::ConvertOptions options)
    : base_(std::move(base))
    , options_(options)
{
}

void ScenarioPictureDecoder::Load(const std::string& picture_line, TextEncoding encoding)
{
    // A file longer than any picture within the pixel limit can be is not read.
    picture_.Load(ReadFileBytes(ResolveDataPath(picture_line, base_, encoding),
        ShownDataName(picture_line, encoding), JpegPicture::kMaxFileBytes));
}

Bitmap ScenarioPictureDecoder::Convert(Bitmap recycled)
{
    return picture_.Convert(options_, std::move(recycled));
}

std::unique_ptr<PictureDecoder> ScenarioPictureDecoderFactory::MakeDecoder()
{
    return std::make_unique<ScenarioPictureDecoder>(base_, options_);
}

} // namespace pavo
