#include "picture/scenario_picture_decoder.h"

#include "core/data_path.h"
#include "picture/jpeg_file.h"

namespace pavo {

ScenarioPictureDecoder::ScenarioPictureDecoder(
    std::filesystem::path base, JpegPicture::ConvertOptions options)
    : base_(std::move(base))
    , options_(options)
{
}

void ScenarioPictureDecoder::Load(
    std::int64_t /*line*/, const std::string& picture_line, TextEncoding encoding)
{
    picture_.Load(
        JpegFile(ResolveDataPath(picture_line, base_, encoding), ShownDataName(picture_line, encoding)));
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
