#pragma once

#include "music/frame_source.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace pavo {

// The bytes the decoder reads: `head`, bytes made here (a WAV file's header
// put in order), then `size` bytes of the open file from `from`.
struct FileView {
    std::string head;
    std::uint64_t from = 0;
    std::uint64_t size = 0;
};

// libsndfile finds no sound format it knows in the bytes.
class UnrecognisedSound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A sampled sound decoded by libsndfile as it plays, a block at a time, from
// a view of the open file; nothing of it is held beyond the decoder's state.
class SampledSound final : public FrameSource {
public:
    // Takes the descriptor `fd` and opens the sound libsndfile finds in
    // `view`. Throws UnrecognisedSound, or SoundContentError with
    // libsndfile's reason.
    SampledSound(int fd, FileView view);
    ~SampledSound() override;
    SampledSound(const SampledSound&) = delete;
    SampledSound& operator=(const SampledSound&) = delete;

    int Rate() const override;
    int Channels() const override;
    std::optional<std::int64_t> StatedFrames() const override;
    std::size_t Read(float* out, std::size_t frames) override;
    bool Rewind() override;

    // libsndfile's container (SF_FORMAT_WAV, SF_FORMAT_MPEG, ...).
    int Container() const;
    // What went wrong in the last read, or empty.
    std::string Error() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pavo
