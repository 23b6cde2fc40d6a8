#include "picture/picture_inspection.h"

#include "core/story_files.h"
#include "picture/scenario_picture_decoder.h"

namespace pavo {
namespace {

using Verdict = PictureInspection::Verdict;

PictureInspection Refused(Verdict verdict, std::string detail)
{
    PictureInspection inspection;
    inspection.verdict = verdict;
    inspection.detail = std::move(detail);
    return inspection;
}

std::string DecoderDetail(const JpegError& error)
{
    return error.decoder_text().empty() ? error.detail() : error.detail() + " (" + error.decoder_text() + ")";
}

} // namespace

PictureInspection InspectPicture(
    const std::filesystem::path& root, const std::string& picture_line, TextEncoding encoding)
{
    ScenarioPictureDecoder decoder(root, {});
    try {
        decoder.Load(0, picture_line, encoding);
    } catch (const FileTooLargeError& error) {
        return Refused(Verdict::FileTooLarge, error.detail());
    } catch (const FileOpenError& error) {
        return Refused(Verdict::Unreadable, error.detail());
    } catch (const JpegError& error) {
        switch (error.refusal()) {
        case PictureRefusal::NotJpeg:
            return Refused(Verdict::NotJpeg, DecoderDetail(error));
        case PictureRefusal::TooManyPixels:
            return Refused(Verdict::TooManyPixels, DecoderDetail(error));
        default:
            return Refused(Verdict::LoadFailed, DecoderDetail(error));
        }
    } catch (const std::exception& error) {
        return Refused(Verdict::Unreadable, DetailOf(error));
    }
    PictureInspection inspection;
    try {
        const Bitmap bitmap = decoder.Convert({});
        inspection.width = bitmap.width;
        inspection.height = bitmap.height;
    } catch (const JpegError& error) {
        if (error.refusal() == PictureRefusal::Empty) {
            return Refused(Verdict::Empty, "the file is empty");
        }
        return Refused(Verdict::DecodeFailed, DecoderDetail(error));
    } catch (const std::exception& error) {
        return Refused(Verdict::DecodeFailed, DetailOf(error));
    }
    return inspection;
}

} // namespace pavo
