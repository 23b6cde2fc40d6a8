#include "picture/picture_prefetch.h"

#include "core/data_path.h"
#include "core/story_files.h"

#include <system_error>

namespace pavo {

PicturePrefetch::PicturePrefetch(std::filesystem::path base, JpegPicture::ConvertOptions options)
    : base_(std::move(base))
    , options_(options)
{
}

PicturePrefetch::~PicturePrefetch()
{
    Finish();
}

void PicturePrefetch::Finish()
{
    if (running_.valid()) {
        finished_ = running_.get();
        running_ = {};
    }
}

void PicturePrefetch::Ask(const std::string& picture_line, TextEncoding encoding)
{
    asked_.emplace(picture_line, encoding);
}

void PicturePrefetch::Start()
{
    if (!asked_) {
        return;
    }
    const std::string picture_line = std::move(asked_->first);
    const TextEncoding encoding = asked_->second;
    asked_.reset();
    Finish();
    if (finished_ && finished_->bitmap.pixels.capacity() > spare_.pixels.capacity()) {
        spare_ = std::move(finished_->bitmap);
    }
    finished_.reset();
    running_line_ = picture_line;
    running_encoding_ = encoding;
    Bitmap memory = std::move(spare_);
    spare_ = Bitmap {};
    try {
        running_ = std::async(std::launch::async,
            [base = base_, options = options_, picture_line, encoding, memory = std::move(memory)]() mutable {
                Result result;
                // Whatever fails is met again by the page turn itself.
                try {
                    result.bytes = ReadFileBytes(ResolveDataPath(picture_line, base, encoding), picture_line,
                        JpegPicture::kMaxFileBytes);
                    JpegPicture picture;
                    picture.Load(result.bytes);
                    result.bitmap = picture.Convert(options, std::move(memory));
                    result.decoded = true;
                } catch (...) {
                    result.decoded = false;
                }
                return result;
            });
    } catch (const std::system_error&) {
        // No thread to be had: the page turn decodes the picture itself.
    }
}

bool PicturePrefetch::Holds(
    const std::string& picture_line, TextEncoding encoding, const std::vector<std::uint8_t>& bytes)
{
    if (!running_.valid() && !finished_) {
        return false;
    }
    if (picture_line != running_line_ || encoding != running_encoding_) {
        return false;
    }
    Finish();
    return finished_->decoded && finished_->bytes == bytes;
}

Bitmap PicturePrefetch::Take(Bitmap recycled)
{
    Bitmap taken = std::move(finished_->bitmap);
    finished_.reset();
    spare_ = std::move(recycled);
    ++taken_;
    return taken;
}

} // namespace pavo
