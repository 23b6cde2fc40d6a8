#pragma once

#include "music/frame_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace pavo {

// A sound as it plays: its passes over its frames, the next pass following
// the last without a gap while repeating is on, and where it is, in frames.
// A pass shorter than kMinPassMs is followed by silence up to that length,
// as the loop timer's tick would restart it, so that a sound of a few
// samples costs a rewind a tick, not thousands a second.
//
//   resting --Play--> playing --Stop--> resting where it was
//   playing --at the end, repeating off--> over (position == length)
//   over --Play--> playing from 0;  --Rewind, Stop--> resting at 0
//
// Position is less than Length until the sound is over, and equal to it
// from then on; the length is the header's count until a pass has ended,
// then the frames that pass held.
class SoundPlayback {
public:
    // A null `source` is a sound without samples: position and length 0.
    explicit SoundPlayback(std::unique_ptr<FrameSource> source);

    // Renders up to `frames` frames of the source's channels into `out`
    // while the sound plays; fewer once it is over, none while resting.
    std::size_t Render(float* out, std::size_t frames);

    void Play();
    void Stop();
    void Rewind();
    // Off, the pass that plays is the last; it holds for what plays later.
    void SetRepeat(bool on);

    bool HasSamples() const { return source_ != nullptr; }
    // Playing and not yet over.
    bool Sounding() const { return source_ && playing_ && !over_; }
    std::int64_t Position() const;
    std::int64_t Length() const;
    const FrameSource* source() const { return source_.get(); }

private:
    void EndPass();
    // Back to frame 0; a source that cannot go back is over.
    void BackToStart();

    std::unique_ptr<FrameSource> source_;
    std::int64_t min_pass_frames_ = 0;
    bool playing_ = false;
    bool over_ = false;
    bool repeat_ = true;
    std::int64_t frames_ = 0; // read in this pass
    std::int64_t padding_ = 0; // silence left before the next pass
    std::optional<std::int64_t> length_; // the frames of the last pass that ended
};

} // namespace pavo
