#include "picture/picture_inspection.h"

#include "core/story_files.h"
#include "picture/jpeg_decompressor.h"
#include "picture/jpeg_picture.h"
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

// The same words for the same fault whatever the file: the message's own
// text, never one filled in with the file's values.
PictureInspection DecodeFailed(const JpegError& error)
{
    if (error.refusal() == PictureRefusal::Empty) {
        return Refused(Verdict::DecodeFailed, "the file is empty");
    }
    // A code without a usable text gives the detail alone, so no empty brackets appear.
    const std::string text = JpegMessageText(error.code());
    return Refused(Verdict::DecodeFailed, text.empty() ? error.detail() : error.detail() + " (" + text + ")");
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
            return Refused(Verdict::NotJpeg, error.detail());
        case PictureRefusal::TooManyPixels:
            return Refused(
                Verdict::TooManyPixels, "at most " + std::to_string(JpegPicture::kMaxPixels) + " pixels");
        default:
            return DecodeFailed(error);
        }
    } catch (const std::exception& error) {
        return Refused(Verdict::Unreadable, DetailOf(error));
    }
    PictureInspection inspection;
    try {
        inspection.picture = decoder.Convert({});
        inspection.width = inspection.picture.width;
        inspection.height = inspection.picture.height;
        inspection.data_ended_at_row = inspection.picture.data_ended_at_row;
    } catch (const JpegError& error) {
        return DecodeFailed(error);
    } catch (const std::exception& error) {
        return Refused(Verdict::DecodeFailed, DetailOf(error));
    }
    return inspection;
}

} // namespace pavo
