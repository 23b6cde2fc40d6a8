#include "picture/picture_prefetch.h"

#include "core/data_path.h"
#include "picture/jpeg_file.h"

#include <system_error>

namespace pavo {

PicturePrefetch::PicturePrefetch(std::filesystem::path base, JpegPicture::ConvertOptions options)
    : base_(std::move(base))
    , options_(options)
{
}

PicturePrefetch::~PicturePrefetch()
{
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        cancel_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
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
    Job job { std::move(asked_->first), asked_->second, {} };
    asked_.reset();
    std::unique_lock lock(mutex_);
    cancel_ = true;
    changed_.wait(lock, [this] { return !busy_; });
    cancel_ = false;
    if (result_ && result_->bitmap.pixels.capacity() > spare_.pixels.capacity()) {
        spare_ = std::move(result_->bitmap);
    }
    result_.reset();
    if (!worker_.joinable()) {
        try {
            worker_ = std::thread([this] { Work(); });
        } catch (const std::system_error&) {
            return; // no thread to be had: the page turns decode by themselves
        }
    }
    line_ = job.picture_line;
    encoding_ = job.encoding;
    job.memory = std::move(spare_);
    spare_ = Bitmap {};
    job_ = std::move(job);
    ++started_;
    lock.unlock();
    changed_.notify_all();
}

void PicturePrefetch::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return quit_ || job_; });
        if (quit_) {
            return;
        }
        Job job = std::move(*job_);
        job_.reset();
        busy_ = true;
        lock.unlock();
        Result result = Read(std::move(job));
        lock.lock();
        result_ = std::move(result);
        busy_ = false;
        changed_.notify_all();
    }
}

PicturePrefetch::Result PicturePrefetch::Read(Job job) const
{
    Result result;
    // Whatever fails is met again by the page turn itself.
    try {
        result.bytes = ReadJpegFile(
            ResolveDataPath(job.picture_line, base_, job.encoding), job.picture_line, &cancel_);
        JpegPicture picture;
        picture.Load(result.bytes);
        result.bitmap = picture.Convert(options_, std::move(job.memory), &cancel_);
        result.decoded = true;
    } catch (...) {
        result.decoded = false;
    }
    return result;
}

std::optional<Bitmap> PicturePrefetch::Take(const std::string& picture_line, TextEncoding encoding,
    const std::vector<std::uint8_t>& bytes, Bitmap& recycled)
{
    std::unique_lock lock(mutex_);
    if ((Idle() && !result_) || picture_line != line_ || encoding != encoding_) {
        return std::nullopt;
    }
    changed_.wait(lock, [this] { return Idle(); });
    if (!result_ || !result_->decoded || result_->bytes != bytes) {
        return std::nullopt;
    }
    Bitmap taken = std::move(result_->bitmap);
    result_.reset();
    spare_ = std::move(recycled);
    recycled = Bitmap {};
    ++taken_;
    return taken;
}

void PicturePrefetch::Wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return Idle(); });
}

} // namespace pavo
