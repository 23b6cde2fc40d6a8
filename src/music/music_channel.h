#pragma once

#include "core/sound_cues.h"
#include "core/story_stop.h"
#include "core/window_controls.h"
#include "music/media_device_owner.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace pavo {

// The background music: one sound at a time, repeated without end, steered
// by the pages' sound cues: a file name starts that file from its beginning,
// "on" leaves the music as it is, "off" stops it.
class MusicChannel final : public SoundCues, public MusicLoop {
public:
    enum Action : std::int32_t { kStart = 1, kStop = 2 };

    // The channel plays on the device of `device`, made by the first cue that
    // opens a file. Sound files are looked up in the story folder `root` (the
    // folder that holds data/).
    MusicChannel(MediaDeviceOwner& device, Timer& loop_timer, StoryStop& stop, std::filesystem::path root);
    // The story is over: the sound it started stops.
    ~MusicChannel() override;
    MusicChannel(const MusicChannel&) = delete;
    MusicChannel& operator=(const MusicChannel&) = delete;

    // action 1 starts the sound file "data\" + name, 2 stops the music.
    void SetMusic(const SoundCue& name, std::int32_t action);

    void ApplyCue(const SoundCue& cue) override;
    void ContinueCue(const SoundCue& cue) override;

    // The loop timer's tick: a sound that has played to its end starts again.
    void LoopTick();

    // The loop timer off and the device's repeating too (MediaDevice::Repeat):
    // the sound that plays finishes its pass and stops.
    void StopLooping() override;

private:
    void StopMusic();
    // Opens and plays `file`, which the cue `cue` names.
    void StartFile(const SoundCue& cue, const std::filesystem::path& file);

    MediaDeviceOwner& device_;
    Timer& loop_timer_;
    StoryStop& stop_;
    std::filesystem::path root_;
    std::optional<std::filesystem::path> opened_; // the file this channel opened on the device
    bool stopped_ = false; // the cue "off" halted it
};

inline constexpr const char* kSoundErrorMessage = "音声ファイル名が不正です。";

// The loop timer looks for the end of the sound every 10 ms. While the device
// repeats the sound itself, a look every second is enough to restart one that
// stopped unexpectedly: the idle program then wakes once a second, not a
// hundred times (each wake-up of the window's thread costs it about 0.15 ms).
inline constexpr std::uint32_t kLoopInterval = 10;
inline constexpr std::uint32_t kRepeatWatchInterval = 1000;

} // namespace pavo
