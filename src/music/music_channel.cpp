#include "music/music_channel.h"

#include "core/data_path.h"
#include "core/program_errors.h"

#include <string>
#include <utility>

namespace pavo {

MusicChannel::MusicChannel(
    MediaDeviceOwner& device, Timer& loop_timer, StoryStop& stop, std::filesystem::path root)
    : device_(device)
    , loop_timer_(loop_timer)
    , stop_(stop)
    , root_(std::move(root))
{
}

MusicChannel::~MusicChannel()
{
    // The device goes on to the next story, silent until a cue opens a file.
    if (opened_ && device_.Get().IsOpen()) {
        device_.Get().Stop();
    }
}

void MusicChannel::SetMusic(const SoundCue& name, std::int32_t action)
{
    if (action == kStop) {
        // Nothing opened yet means silence already: nothing to stop.
        if (opened_) {
            device_.Get().Stop();
            stopped_ = true;
        }
        return;
    }
    if (action == kStart) {
        StartFile(name, ResolveDataPath(name.text, root_, name.encoding));
    }
}

void MusicChannel::StartFile(const SoundCue& cue, const std::filesystem::path& file)
{
    // Making the device is no fault of the sound: what that throws goes on.
    MediaDevice& device = device_.Get();
    // Whatever the reason, a sound that cannot be opened ends the story.
    opened_.reset();
    std::string reason;
    try {
        device.Open(file);
    } catch (const std::exception& error) {
        reason = DetailOf(error);
    } catch (...) {
        reason = "an unknown error";
    }
    if (!reason.empty()) {
        stop_.StopWithBox(kSoundErrorMessage,
            "the story ends: sound " + ShownDataName(cue.text, cue.encoding) + " (" + file.string()
                + "): " + reason);
    }
    opened_ = file;
    stopped_ = false;
    // Repeating before the sound starts, so that its first pass is not its last.
    const bool repeats_itself = device.Repeat(true);
    device.Play();
    loop_timer_.SetInterval(repeats_itself ? kRepeatWatchInterval : kLoopInterval);
    loop_timer_.SetEnabled(true);
}

void MusicChannel::ApplyCue(const SoundCue& cue)
{
    if (NamesSoundFile(cue.text)) {
        SetMusic(cue, kStart);
    } else if (cue.text == kStopMusicCue) {
        StopMusic();
    }
}

void MusicChannel::ContinueCue(const SoundCue& cue)
{
    if (NamesSoundFile(cue.text) && !stopped_ && opened_ == ResolveDataPath(cue.text, root_, cue.encoding)) {
        return;
    }
    ApplyCue(cue);
}

void MusicChannel::StopMusic()
{
    SetMusic({ kStopMusicCue }, kStop);
    StopLooping();
}

void MusicChannel::StopLooping()
{
    loop_timer_.SetEnabled(false);
    if (MediaDevice* device = device_.Made()) {
        device->Repeat(false);
    }
}

void MusicChannel::LoopTick()
{
    if (!opened_) {
        return; // this story has played nothing yet
    }
    MediaDevice& device = device_.Get();
    const std::int64_t position = device.Position();
    const std::int64_t length = device.Length();
    if (position == length) {
        device.Rewind();
        device.Play();
    }
}

} // namespace pavo
