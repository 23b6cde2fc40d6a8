#include "music/sound_playback.h"

#include "music/midi_check.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace pavo {

namespace {

// The length of a sound whose header tells none, until it has played once.
constexpr std::int64_t kUnknownLength = std::numeric_limits<std::int64_t>::max();

} // namespace

SoundPlayback::SoundPlayback(std::unique_ptr<FrameSource> source)
    : source_(std::move(source))
{
    if (source_)
        min_pass_frames_ = std::int64_t { source_->Rate() } * kMinPassMs / 1000;
}

std::size_t SoundPlayback::Render(float* out, std::size_t frames)
{
    if (!Sounding())
        return 0;
    const auto channels = static_cast<std::size_t>(source_->Channels());
    std::size_t done = 0;
    while (done < frames && !over_) {
        float* at = out + done * channels;
        if (padding_ > 0) {
            const auto silent = static_cast<std::size_t>(std::min<std::int64_t>(padding_, frames - done));
            std::fill_n(at, silent * channels, 0.0f);
            padding_ -= static_cast<std::int64_t>(silent);
            done += silent;
            if (padding_ == 0)
                BackToStart();
            continue;
        }
        const std::size_t got = source_->Read(at, frames - done);
        frames_ += static_cast<std::int64_t>(got);
        done += got;
        if (got == 0)
            EndPass();
    }
    return done;
}

void SoundPlayback::EndPass()
{
    length_ = frames_;
    if (!repeat_ || frames_ == 0) {
        over_ = true;
        return;
    }
    padding_ = std::max<std::int64_t>(0, min_pass_frames_ - frames_);
    if (padding_ == 0)
        BackToStart();
}

void SoundPlayback::BackToStart()
{
    padding_ = 0;
    frames_ = 0;
    if (source_ && !source_->Rewind()) {
        over_ = true;
        length_ = length_.value_or(0);
        frames_ = *length_;
    }
}

void SoundPlayback::Play()
{
    if (!source_ || Sounding())
        return;
    if (over_) {
        // Nothing is left to play from where it was: it starts over.
        over_ = false;
        BackToStart();
    }
    playing_ = true;
}

void SoundPlayback::Stop()
{
    if (over_)
        Rewind();
    playing_ = false;
}

void SoundPlayback::Rewind()
{
    if (!source_)
        return;
    if (over_) {
        over_ = false;
        playing_ = false;
    }
    BackToStart();
}

void SoundPlayback::SetRepeat(bool on)
{
    repeat_ = on;
    if (!on && padding_ > 0) {
        padding_ = 0;
        over_ = true;
    }
}

std::int64_t SoundPlayback::Position() const
{
    if (!source_)
        return 0;
    if (over_)
        return *length_;
    if (padding_ > 0)
        return *length_ - 1; // the next pass follows: the sound is not over
    return frames_;
}

std::int64_t SoundPlayback::Length() const
{
    if (!source_)
        return 0;
    if (length_ && (over_ || padding_ > 0 || frames_ < *length_))
        return *length_;
    return std::max(source_->StatedFrames().value_or(kUnknownLength), frames_ + 1);
}

} // namespace pavo
