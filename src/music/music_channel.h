#pragma once

#include "core/story_stop.h"
#include "core/window_controls.h"
#include "music/media_device.h"
#include "scenario/scenario_lines.h"
#include "scenario/sound_cues.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace pavo {

// The background music: one sound at a time, repeated without end, steered
// by the pages' sound cues: a file name starts that file from its beginning,
// "on" leaves the music as it is, "off" stops it.
class MusicChannel final : public SoundCues {
public:
    enum Action : std::int32_t { kStart = 1, kStop = 2 };

    // Sound files are looked up in the story folder `root` (the folder that
    // holds data/).
    MusicChannel(const ScenarioLines& lines, MediaDevice& device, Timer& loop_timer, StoryStop& stop,
        std::filesystem::path root);

    // action 1 starts the sound file "data\" + name, 2 stops the music.
    void SetMusic(const std::string& name, std::int32_t action);

    void ApplyCue(const std::string& cue) override;
    void ApplyResumeCue(std::int32_t page) override;

    // The loop timer's tick: a sound that has played to its end starts again.
    void LoopTick();

private:
    void StopMusic();

    const ScenarioLines& lines_;
    MediaDevice& device_;
    Timer& loop_timer_;
    StoryStop& stop_;
    std::filesystem::path root_;
};

inline constexpr const char* kSoundErrorMessage = "音声ファイル名が不正です。";

// The loop timer looks for the end of the sound every 10 ms. While the device
// repeats the sound itself, a look every 250 ms is enough to restart one that
// stopped unexpectedly, and spares the idle program 100 wake-ups a second.
inline constexpr std::uint32_t kLoopInterval = 10;
inline constexpr std::uint32_t kRepeatWatchInterval = 250;

} // namespace pavo
