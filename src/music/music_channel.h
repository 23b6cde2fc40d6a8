#pragma once

#include "core/sound_cues.h"
#include "core/story_stop.h"
#include "core/window_controls.h"
#include "music/deferred_media_device.h"
#include "music/media_device.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace pavo {

// The background music: one sound at a time, repeated without end, steered
// by the pages' sound cues: a file name starts that file from its beginning,
// "on" leaves the music as it is, "off" stops it.
class MusicChannel final : public SoundCues {
public:
    enum Action : std::int32_t { kStart = 1, kStop = 2 };

    // The loop timer as the channel hands it out: switching it off also lets
    // the sound that plays finish its pass and stop, instead of repeating.
    // While the loop timer is off nothing would restart a sound that ended,
    // and a device that repeats by itself would otherwise go on for ever
    // (as while the story stop's box is open).
    class LoopTimer final : public Timer {
    public:
        LoopTimer(Timer& timer, MediaDevice& device)
            : timer_(timer)
            , device_(device)
        {
        }
        void SetEnabled(bool enabled) override;
        bool Enabled() const override { return timer_.Enabled(); }
        void SetInterval(std::uint32_t milliseconds) override { timer_.SetInterval(milliseconds); }
        std::uint32_t Interval() const override { return timer_.Interval(); }

    private:
        Timer& timer_;
        MediaDevice& device_;
    };

    // Sound files are looked up in the story folder `root` (the folder that
    // holds data/).
    MusicChannel(MediaDevice& device, Timer& loop_timer, StoryStop& stop, std::filesystem::path root);

    // action 1 starts the sound file "data\" + name, 2 stops the music.
    void SetMusic(const SoundCue& name, std::int32_t action);

    void ApplyCue(const SoundCue& cue) override;

    // The loop timer's tick: a sound that has played to its end starts again.
    void LoopTick();

    // The music device has arrived at `stand_in`, the device the channel was
    // made with: the sound the stand-in holds is opened on it and played if
    // it should, as SetMusic does, so a sound the device cannot open ends the
    // story with the sound error, and the loop timer looks as often as the
    // device needs.
    void ConnectDevice(DeferredMediaDevice& stand_in, std::unique_ptr<MediaDevice> device);

    // The loop timer for whoever else switches it (the story stop).
    Timer& loop_timer() { return wrapped_loop_timer_; }

private:
    void StopMusic();
    // Opens `file` (the cue `started_name_`), then plays it when `play` says.
    void StartFile(const std::filesystem::path& file, bool play);

    MediaDevice& device_;
    Timer& loop_timer_;
    LoopTimer wrapped_loop_timer_;
    StoryStop& stop_;
    std::filesystem::path root_;
    std::string started_name_; // the last cue that named a file
    TextEncoding started_encoding_ = TextEncoding::Cp932;
};

inline constexpr const char* kSoundErrorMessage = "音声ファイル名が不正です。";

// The loop timer looks for the end of the sound every 10 ms. While the device
// repeats the sound itself, a look every second is enough to restart one that
// stopped unexpectedly: the idle program then wakes once a second, not a
// hundred times (each wake-up of the window's thread costs it about 0.15 ms).
inline constexpr std::uint32_t kLoopInterval = 10;
inline constexpr std::uint32_t kRepeatWatchInterval = 1000;

} // namespace pavo
