#include "music/music_channel.h"

#include "core/data_path.h"
#include "core/program_errors.h"

#include <optional>
#include <stdexcept>

namespace pavo {
namespace {

} // namespace

MusicChannel::MusicChannel(
    MediaDevice& device, Timer& loop_timer, StoryStop& stop, std::filesystem::path root)
    : device_(device)
    , loop_timer_(loop_timer)
    , wrapped_loop_timer_(loop_timer, device)
    , stop_(stop)
    , root_(std::move(root))
{
}

void MusicChannel::LoopTimer::SetEnabled(bool enabled)
{
    timer_.SetEnabled(enabled);
    if (!enabled && device_.IsOpen()) {
        device_.FinishPass();
    }
}

void MusicChannel::SetMusic(const SoundCue& name, std::int32_t action)
{
    if (action == kStop) {
        // Nothing opened yet means silence already: nothing to stop.
        if (device_.IsOpen()) {
            device_.Stop();
        }
        return;
    }
    if (action != kStart) {
        return;
    }
    started_name_ = name.text;
    started_encoding_ = name.encoding;
    StartFile(ResolveDataPath(name.text, root_, name.encoding), true);
}

void MusicChannel::ConnectDevice(DeferredMediaDevice& stand_in, std::unique_ptr<MediaDevice> device)
{
    if (&stand_in != &device_) {
        throw std::logic_error("the music device arrived at a stand-in the channel does not play on");
    }
    if (const std::optional<DeferredMediaDevice::Pending> pending = stand_in.Arrive(std::move(device))) {
        StartFile(pending->file, pending->play);
    }
}

void MusicChannel::StartFile(const std::filesystem::path& file, bool play)
{
    // Whatever the reason, a sound that cannot be opened ends the story.
    std::string reason;
    try {
        device_.Open(file);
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
    if (play) {
        device_.Play();
    }
    loop_timer_.SetInterval(device_.RepeatsItself() ? kRepeatWatchInterval : kLoopInterval);
    if (play) {
        loop_timer_.SetEnabled(true);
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

void MusicChannel::StopMusic()
{
    SetMusic({ kStopMusicCue }, kStop);
    loop_timer_.SetEnabled(false);
}

void MusicChannel::LoopTick()
{
    const std::int32_t position = device_.Position();
    const std::int32_t length = device_.Length();
    if (position == length) {
        device_.Rewind();
        device_.Play();
    }
}

} // namespace pavo
