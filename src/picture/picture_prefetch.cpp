/*
 * Decodes one picture ahead on a worker and hands it to the page turn that wants it. Ask notes a
 * line, Start hands it over as job_, Work runs Read and stores result_, and Take checks and moves
 * out the bitmap. The hand-over is guarded by mutex_, while the atomic cancel_ reaches a running
 * read without it. Pixel memory circulates through spare_.
 */
#include "picture/picture_prefetch.h"

#include "core/data_path.h"
#include "picture/jpeg_file.h"

#include <system_error>

namespace pavo {

PicturePrefetch::PicturePrefetch(
    std::filesystem::path base, JpegPicture::ConvertOptions options, BackgroundWorker& worker)
    : base_(std::move(base))
    , options_(options)
    , worker_(worker)
{
}

PicturePrefetch::~PicturePrefetch()
{
    {
        // Both flags are set before Withdraw, so a late Work returns at once and a running read
        // gives up. The lock is released first because Work needs it to finish.
        const std::lock_guard lock(mutex_);
        quit_ = true;
        cancel_ = true;
    }
    worker_.Withdraw(this);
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
    // The flag may be cleared only once busy_ is false, or the old read could miss it and run to
    // its end.
    cancel_ = true;
    changed_.wait(lock, [this] { return !busy_; });
    cancel_ = false;
    // Of the unused result and the spare, the larger buffer serves the next read.
    if (result_ && result_->bitmap.pixels.capacity() > spare_.pixels.capacity()) {
        spare_ = std::move(result_->bitmap);
    }
    result_.reset();
    line_ = job.picture_line;
    encoding_ = job.encoding;
    job.memory = std::move(spare_);
    spare_ = Bitmap {};
    job_ = std::move(job);
    ++started_;
    lock.unlock();
    if (!worker_.Post(this, [this] { Work(); })) {
        lock.lock();
        job_.reset(); // no thread to be had: the page turns decode by themselves
    }
}

void PicturePrefetch::Work()
{
    std::unique_lock lock(mutex_);
    if (quit_ || !job_) {
        return; // taken back, or replaced by a later read with a job of its own
    }
    Job job = std::move(*job_);
    // Cleared under the same lock that sets busy_, so Idle never sees a gap between waiting and
    // running.
    job_.reset();
    busy_ = true;
    lock.unlock();
    Result result = Read(std::move(job));
    lock.lock();
    result_ = std::move(result);
    busy_ = false;
    changed_.notify_all();
}

PicturePrefetch::Result PicturePrefetch::Read(Job job) const
{
    Result result;
    // Whatever fails is met again by the page turn itself.
    try {
        result.bytes = ReadJpegFile(
            ResolveDataPath(job.picture_line, base_, job.encoding), job.picture_line, &cancel_);
        JpegPicture picture;
        // Load gets a copy, as Take later compares result.bytes with the turn's own.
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
    if (job_) {
        // Not started: the turn decodes sooner than the worker would.
        spare_ = std::move(job_->memory);
        job_.reset();
    }
    // Start cleared result_, so a job just taken back ends here too. Without a match `recycled`
    // stays untouched for the caller's own decode.
    if ((!busy_ && !result_) || picture_line != line_ || encoding != encoding_) {
        return std::nullopt;
    }
    changed_.wait(lock, [this] { return !busy_; });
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
