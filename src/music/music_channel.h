#pragma once

#include "core/sound_cues.h"
#include "core/story_stop.h"
#include "core/window_controls.h"
#include "music/media_device.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pavo {

// The background music: one sound at a time, repeated without end, steered
// by the pages' sound cues: a file name starts that file from its beginning,
// "on" leaves the music as it is, "off" stops it.
class MusicChannel final : public SoundCues {
public:
    enum Action : std::int32_t { kStart = 1, kStop = 2 };

    // The loop timer as the channel hands it out: its switch is also told to
    // the device (MediaDevice::Repeat), so a device that repeats the sound by
    // itself does so only while the loop timer would, and switching it off
    // lets the sound that plays finish its pass and stop (as while the story
    // stop's box is open). On, it looks as often as the device needs.
    class LoopTimer final : public Timer {
    public:
        explicit LoopTimer(MusicChannel& channel)
            : channel_(channel)
        {
        }
        void SetEnabled(bool enabled) override;
        bool Enabled() const override { return channel_.loop_timer_.Enabled(); }
        void SetInterval(std::uint32_t milliseconds) override
        {
            channel_.loop_timer_.SetInterval(milliseconds);
        }
        std::uint32_t Interval() const override { return channel_.loop_timer_.Interval(); }

    private:
        MusicChannel& channel_;
    };

    // Waits for the music device that takes over from the one the channel
    // was made with, and returns it; nullptr leaves that one in place.
    using DeviceArrival = std::function<std::unique_ptr<MediaDevice>()>;

    // The channel plays on `device` (never null). Sound files are looked up
    // in the story folder `root` (the folder that holds data/).
    MusicChannel(
        std::unique_ptr<MediaDevice> device, Timer& loop_timer, StoryStop& stop, std::filesystem::path root);

    // action 1 starts the sound file "data\" + name, 2 stops the music.
    void SetMusic(const SoundCue& name, std::int32_t action);

    void ApplyCue(const SoundCue& cue) override;
    void ContinueCue(const SoundCue& cue) override;
    // A file cue is told to the device (MediaDevice::ReadAhead).
    void NextCue(const SoundCue& cue) override;

    // The loop timer's tick: a sound that has played to its end starts again.
    void LoopTick();

    // The device that takes over is on its way: `arrival` is called, once,
    // by the first cue that opens a file or by ConnectDevice, whichever comes
    // first. Whatever it throws leaves that call (the cue is not applied).
    void ExpectDevice(DeviceArrival arrival);
    // Takes the expected device now, unless it came already.
    void ConnectDevice();
    // Plays on `device` from now on, in place of the one that played: the
    // sound the channel opened is opened on it (a refusal ends the story with
    // the sound error, as at a cue) and played unless a cue stopped it, and
    // the loop timer looks as often as the new device needs.
    void ReplaceDevice(std::unique_ptr<MediaDevice> device);
    // The reader's volume, 0 (silent) to 1, on this device and on any that
    // takes over; the cues do what they do whatever it is.
    void SetVolume(double gain);

    // What a channel hands to the one that follows it (another story in the
    // window): the device it played on and the device on its way, if any.
    struct Handover {
        std::unique_ptr<MediaDevice> device;
        DeviceArrival arrival;
    };
    // Stops the sound and gives up both devices; the channel is left with a
    // silent one.
    Handover HandOver();

    // The loop timer for whoever else switches it (the story stop).
    Timer& loop_timer() { return wrapped_loop_timer_; }

private:
    void StopMusic();
    // Opens `file` (the cue `started_name_`), then plays it when `play` says.
    void StartFile(const std::filesystem::path& file, bool play);
    // Tells the device the loop timer's switch; on, sets how often it looks.
    void FollowLoopTimer(bool on);
    void TakeExpectedDevice();

    std::unique_ptr<MediaDevice> device_;
    DeviceArrival arrival_;
    Timer& loop_timer_;
    LoopTimer wrapped_loop_timer_;
    StoryStop& stop_;
    std::filesystem::path root_;
    std::string started_name_; // the last cue that named a file
    TextEncoding started_encoding_ = TextEncoding::Cp932;
    std::optional<std::filesystem::path> opened_; // the file open on the device
    bool stopped_ = false; // the cue "off" halted it
    std::optional<double> volume_; // as the reader set it; unset: as the device starts
};

inline constexpr const char* kSoundErrorMessage = "音声ファイル名が不正です。";

// The loop timer looks for the end of the sound every 10 ms. While the device
// repeats the sound itself, a look every second is enough to restart one that
// stopped unexpectedly: the idle program then wakes once a second, not a
// hundred times (each wake-up of the window's thread costs it about 0.15 ms).
inline constexpr std::uint32_t kLoopInterval = 10;
inline constexpr std::uint32_t kRepeatWatchInterval = 1000;

} // namespace pavo
