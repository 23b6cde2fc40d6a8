/*
 * Turns the pages' cues into calls on whichever device is in place, and remembers the opened file,
 * whether it is halted and the volume, so that a device taking over later can be brought to the
 * same state. A cue that starts a file takes the expected device first, then opens the file, plays
 * it and switches the loop timer on. Both the channel and the story stop switch that timer through
 * the wrapper, which keeps the device's own repeating in step with it.
 */
#include "music/music_channel.h"

#include "core/data_path.h"
#include "core/program_errors.h"
#include "music/silent_media_device.h"

#include <stdexcept>
#include <utility>

namespace pavo {

MusicChannel::MusicChannel(
    std::unique_ptr<MediaDevice> device, Timer& loop_timer, StoryStop& stop, std::filesystem::path root)
    : device_(std::move(device))
    , loop_timer_(loop_timer)
    , wrapped_loop_timer_(*this)
    , stop_(stop)
    , root_(std::move(root))
{
    if (!device_) {
        throw std::logic_error("a music channel needs a device");
    }
}

void MusicChannel::LoopTimer::SetEnabled(bool enabled)
{
    if (enabled) {
        // The device is told first because its answer sets the interval the timer then starts
        // with; switching off goes the other way round.
        channel_.FollowLoopTimer(true);
        channel_.loop_timer_.SetEnabled(true);
    } else {
        channel_.loop_timer_.SetEnabled(false);
        channel_.FollowLoopTimer(false);
    }
}

void MusicChannel::FollowLoopTimer(bool on)
{
    const bool repeats = device_->Repeat(on);
    if (on) {
        loop_timer_.SetInterval(repeats ? kRepeatWatchInterval : kLoopInterval);
    }
}

void MusicChannel::SetMusic(const SoundCue& name, std::int32_t action)
{
    // Stopping keeps opened_, so a device that takes over still opens the file but does not play
    // it. The loop timer is left to StopMusic.
    if (action == kStop) {
        // Nothing opened yet means silence already: nothing to stop.
        if (device_->IsOpen()) {
            device_->Stop();
            stopped_ = true;
        }
        return;
    }
    if (action != kStart) {
        return;
    }
    // Must come before the new name is stored: a device taking over reopens the earlier file, and
    // an error there has to name the earlier cue.
    TakeExpectedDevice();
    started_name_ = name.text;
    started_encoding_ = name.encoding;
    StartFile(ResolveDataPath(name.text, root_, name.encoding), true);
}

void MusicChannel::ExpectDevice(DeviceArrival arrival)
{
    arrival_ = std::move(arrival);
}

void MusicChannel::ConnectDevice()
{
    TakeExpectedDevice();
}

void MusicChannel::TakeExpectedDevice()
{
    if (!arrival_) {
        return;
    }
    // Emptied before the call, so an arrival that throws is not called a second time.
    const DeviceArrival arrival = std::exchange(arrival_, nullptr);
    if (std::unique_ptr<MediaDevice> device = arrival()) {
        ReplaceDevice(std::move(device));
    }
}

MusicChannel::Handover MusicChannel::HandOver()
{
    if (device_->IsOpen()) {
        device_->Stop();
    }
    opened_.reset();
    stopped_ = false;
    started_name_.clear();
    return { std::exchange(device_, std::make_unique<SilentMediaDevice>()),
        std::exchange(arrival_, nullptr) };
}

void MusicChannel::ReplaceDevice(std::unique_ptr<MediaDevice> device)
{
    if (!device) {
        throw std::logic_error("no music device to play on");
    }
    device_ = std::move(device); // the one that played closes its file
    if (volume_) {
        device_->SetVolume(*volume_);
    }
    // With the timer off the file is opened but not played, since playing would switch the timer
    // back on.
    const bool loop_timer_on = loop_timer_.Enabled();
    if (opened_) {
        const std::filesystem::path file = *opened_; // StartFile forgets it first
        StartFile(file, !stopped_ && loop_timer_on);
    } else if (loop_timer_on) {
        FollowLoopTimer(true);
    }
    if (!loop_timer_on) {
        FollowLoopTimer(false);
    }
}

void MusicChannel::StartFile(const std::filesystem::path& file, bool play)
{
    // Whatever the reason, a sound that cannot be opened ends the story.
    opened_.reset();
    std::string reason;
    try {
        device_->Open(file);
    } catch (const std::exception& error) {
        reason = DetailOf(error);
    } catch (...) {
        reason = "an unknown error";
    }
    if (!reason.empty()) {
        stop_.StopWithBox(kSoundErrorMessage,
            "the story ends: sound " + ShownDataName(started_name_, started_encoding_) + " (" + file.string()
                + "): " + reason);
    }
    opened_ = file;
    // Also true for a file opened without playing, so a later ContinueCue for the same file starts
    // it instead of leaving it silent.
    stopped_ = !play;
    if (play) {
        device_->Play();
        wrapped_loop_timer_.SetEnabled(true);
    }
}

void MusicChannel::ApplyCue(const SoundCue& cue)
{
    if (cue.text == kKeepMusicCue) {
        return;
    }
    if (cue.text == kStopMusicCue) {
        StopMusic();
        return;
    }
    SetMusic(cue, kStart);
}

void MusicChannel::SetVolume(double gain)
{
    volume_ = gain;
    device_->SetVolume(gain);
}

void MusicChannel::ContinueCue(const SoundCue& cue)
{
    const bool names_file = cue.text != kKeepMusicCue && cue.text != kStopMusicCue;
    // Resolved paths are compared, as opened_ holds one; with nothing open the comparison is false
    // and the cue starts its file.
    if (names_file && !stopped_ && opened_ == ResolveDataPath(cue.text, root_, cue.encoding)) {
        return;
    }
    ApplyCue(cue);
}

// The bare cue text is enough to ask whether the device reads ahead, so the path is resolved only
// when it will be used.
void MusicChannel::NextCue(const SoundCue& cue)
{
    // While a device is on its way, the one in place is not the one that
    // will open the file.
    if (cue.text == kKeepMusicCue || cue.text == kStopMusicCue || arrival_
        || !device_->ReadsAhead(std::filesystem::path(cue.text))) {
        return;
    }
    device_->ReadAhead(ResolveDataPath(cue.text, root_, cue.encoding));
}

void MusicChannel::StopMusic()
{
    // The timer goes off even when no file was open, a case in which SetMusic does nothing.
    SetMusic({ kStopMusicCue }, kStop);
    wrapped_loop_timer_.SetEnabled(false);
}

void MusicChannel::LoopTick()
{
    // Restarts only on equality: at 5000 of 5000 the sound rewinds and plays, at 4990 it goes on.
    // The silent device answers 0 against 2147483647, so it is not restarted.
    const std::int32_t position = device_->Position();
    const std::int32_t length = device_->Length();
    if (position == length) {
        device_->Rewind();
        device_->Play();
    }
}

} // namespace pavo
