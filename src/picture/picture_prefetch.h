#pragma once

#include "core/background_worker.h"
#include "core/text_encoding.h"
#include "picture/bitmap.h"
#include "picture/jpeg_picture.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pavo {

// The picture the next page turn will preload, read and decoded on the
// read-ahead worker while the reader looks at the page: the turn then only
// checks that the file still holds the bytes that were decoded, and takes the
// bitmap. Anything that went wrong is left for the turn to meet again itself,
// so errors reach the reader exactly when and as they would without this.
class PicturePrefetch {
public:
    // Pictures are read below the story folder `base` and decoded with
    // `options`, as the decoders that take them would, on `worker`.
    PicturePrefetch(std::filesystem::path base, JpegPicture::ConvertOptions options,
        BackgroundWorker& worker = ReadAheadWorker());
    // Gives up the picture being read (its read stops at the next row).
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // The picture of `picture_line` (in `encoding`) is the one to read next;
    // a read asked for earlier and not started is forgotten.
    void Ask(const std::string& picture_line, TextEncoding encoding);
    // Starts reading the picture asked for, if any; a read still running is
    // given up first.
    void Start();

    // The bitmap read ahead for this line when it was decoded from exactly
    // `bytes`, once; the memory of `recycled` is then kept for the next read.
    // A read of this line that runs is waited for; one that has not started
    // (the worker is busy with other work) is taken back, and so is one of
    // another line.
    std::optional<Bitmap> Take(const std::string& picture_line, TextEncoding encoding,
        const std::vector<std::uint8_t>& bytes, Bitmap& recycled);

    // Waits until the picture being read ahead is done (for tests).
    void Wait();
    // How many reads were started, and how many prefetched pictures were
    // taken (for tests and benchmarks).
    std::size_t started() const { return started_; }
    std::size_t taken() const { return taken_; }

private:
    struct Job {
        std::string picture_line;
        TextEncoding encoding {};
        Bitmap memory;
    };
    struct Result {
        bool decoded = false;
        std::vector<std::uint8_t> bytes;
        Bitmap bitmap;
    };
    // The worker's job: the read handed over, if it is still wanted.
    void Work();
    Result Read(Job job) const;
    bool Idle() const { return !job_ && !busy_; }

    const std::filesystem::path base_;
    const JpegPicture::ConvertOptions options_;
    BackgroundWorker& worker_;
    // The window's thread alone uses these.
    std::optional<std::pair<std::string, TextEncoding>> asked_;
    Bitmap spare_; // memory for the next read
    std::size_t started_ = 0;
    std::size_t taken_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_: the read handed over, the one running, its result.
    std::optional<Job> job_;
    bool busy_ = false;
    std::string line_; // the line of the latest read handed over
    TextEncoding encoding_ {};
    std::optional<Result> result_;
    bool quit_ = false;
    std::atomic<bool> cancel_ { false };
};

} // namespace pavo
