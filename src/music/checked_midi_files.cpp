#include "music/checked_midi_files.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pavo {
namespace {

// A cue compares the file with the bytes a verdict was given a piece at a
// time, so that a large file is never held twice.
constexpr std::size_t kComparedPiece = 256 * 1024;

// Whether `bytes` reads exactly `kept`.
bool ReadsExactly(SoundBytes& bytes, std::span<const std::uint8_t> kept)
{
    if (bytes.Size() != kept.size())
        return false;
    for (std::size_t at = 0; at < kept.size();) {
        const std::vector<std::uint8_t> piece = bytes.Read(at, std::min(kComparedPiece, kept.size() - at));
        if (piece.empty()
            || !std::equal(piece.begin(), piece.end(), kept.begin() + static_cast<std::ptrdiff_t>(at)))
            return false;
        at += piece.size();
    }
    return true;
}

// A regular file read ahead. Opened without waiting, and refused unless it is
// a regular file: a FIFO put in the sound's place must not hold the worker.
class RegularFileBytes final : public SoundBytes {
public:
    explicit RegularFileBytes(const std::filesystem::path& file)
        : fd_(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
        struct stat status { };
        if (fd_ < 0 || fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode))
            throw SoundContentError("the file cannot be read ahead");
        size_ = static_cast<std::uint64_t>(status.st_size);
    }
    ~RegularFileBytes() override
    {
        if (fd_ >= 0)
            close(fd_);
    }
    RegularFileBytes(const RegularFileBytes&) = delete;
    RegularFileBytes& operator=(const RegularFileBytes&) = delete;

    std::uint64_t Size() const override { return size_; }

    std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count) override
    {
        if (offset >= size_)
            return {};
        std::vector<std::uint8_t> bytes(
            static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset)));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n
                = pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset + got));
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }

private:
    int fd_;
    std::uint64_t size_ = 0;
};

} // namespace

CheckedMidiFiles::~CheckedMidiFiles()
{
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        give_up_ = true;
    }
    worker_.Withdraw(this);
}

void CheckedMidiFiles::CheckAhead(const std::filesystem::path& file)
{
    {
        const std::lock_guard lock(mutex_);
        asked_ = file;
        if (checking_ && *checking_ != file)
            give_up_ = true;
    }
    if (!worker_.Post(this, [this] { Work(); })) {
        const std::lock_guard lock(mutex_);
        asked_.reset(); // no thread to be had: the cues check by themselves
    }
}

void CheckedMidiFiles::Work()
{
    std::unique_lock lock(mutex_);
    if (quit_ || !asked_)
        return; // taken back, or asked for again with a job of its own
    checking_ = std::exchange(asked_, std::nullopt);
    give_up_ = false;
    const std::filesystem::path file = *checking_;
    lock.unlock();
    std::optional<Verdict> verdict = CheckFileAhead(file);
    lock.lock();
    ahead_ = std::move(verdict);
    checking_.reset();
    changed_.notify_all();
}

std::optional<CheckedMidiFiles::Verdict> CheckedMidiFiles::CheckFileAhead(const std::filesystem::path& file)
{
    try {
        RegularFileBytes bytes(file);
        std::vector<std::uint8_t> read = ReadMidiFile(bytes);
        std::optional<Verdict> kept;
        {
            const std::lock_guard lock(mutex_);
            kept = KeptFor(file);
        }
        // The song that plays, cued again on the next page: nothing new to check.
        if (kept && std::ranges::equal(kept->bytes->bytes(), read))
            return kept;
        return Judge(file, std::move(read), &give_up_);
    } catch (const std::exception&) {
        return std::nullopt; // missing, unreadable, empty, too large: the cue meets it
    } catch (const MidiCheckGivenUp&) {
        return std::nullopt;
    }
}

CheckedMidiFiles::Verdict CheckedMidiFiles::Judge(
    const std::filesystem::path& file, std::vector<std::uint8_t> bytes, const std::atomic<bool>* give_up)
{
    // Sealed first, so that the check reads the very bytes kept, and has
    // read every page of them before a cue compares the file with them.
    Verdict verdict { file, SealedBytes::Seal(std::move(bytes)), {}, std::nullopt };
    try {
        verdict.song = CheckMidiSong(verdict.bytes->bytes(), give_up);
    } catch (const SoundContentError& error) {
        verdict.refusal = error.what();
    }
    const std::lock_guard lock(mutex_);
    ++checks_;
    return verdict;
}

CheckedMidi CheckedMidiFiles::Check(const std::filesystem::path& file, SoundBytes& bytes)
{
    std::optional<Verdict> kept;
    {
        std::unique_lock lock(mutex_);
        if (asked_ == file)
            asked_.reset(); // not started (the worker is busy): checked here, sooner
        changed_.wait(lock, [&] { return checking_ != file; });
        kept = KeptFor(file);
    }
    Verdict verdict;
    if (kept && ReadsExactly(bytes, kept->bytes->bytes())) {
        verdict = std::move(*kept);
    } else {
        verdict = Judge(file, ReadMidiFile(bytes));
    }
    std::optional<Verdict> replaced;
    {
        const std::lock_guard lock(mutex_);
        if (ahead_ && ahead_->file == file)
            ahead_.reset(); // taken, or stale
        replaced = std::exchange(last_, verdict);
    }
    // Giving a memory file's pages back costs the system a moment a page:
    // the worker lets go of the verdict replaced (the device has let go of
    // the song it played), so that the cue does not wait for it.
    if (replaced && !worker_.Post(this, [replaced = std::move(replaced)] {}))
        replaced.reset();
    if (verdict.refusal)
        throw SoundContentError(*verdict.refusal);
    return { std::move(verdict.bytes), verdict.song };
}

std::optional<CheckedMidiFiles::Verdict> CheckedMidiFiles::KeptFor(const std::filesystem::path& file) const
{
    if (ahead_ && ahead_->file == file)
        return ahead_;
    if (last_ && last_->file == file)
        return last_;
    return std::nullopt;
}

void CheckedMidiFiles::Wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !asked_ && !checking_; });
}

std::size_t CheckedMidiFiles::checks() const
{
    const std::lock_guard lock(mutex_);
    return checks_;
}

} // namespace pavo
