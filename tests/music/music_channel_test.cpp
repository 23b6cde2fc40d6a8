#include "core/cp932.h"
#include "music/media_device_owner.h"
#include "music/music_channel.h"
#include "support/fake_media_device.h"
#include "support/fake_window.h"
#include "support/scenario_text.h"
#include "support/story_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

namespace pavo {
namespace {

namespace fs = std::filesystem;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::EventLog;
using testing::FakeMediaDevice;
using testing::FakeWindow;
using testing::PageLines;
using testing::ScenarioText;
using testing::StoryFolder;

// A cue as the scenario has it.
SoundCue Cue(const std::string& text, TextEncoding encoding = TextEncoding::Cp932)
{
    static std::vector<std::unique_ptr<std::string>> kept; // the view outlives the call
    kept.push_back(std::make_unique<std::string>(text));
    return { *kept.back(), encoding };
}

// A music channel over fakes; the device, made by the first cue that opens a
// file, logs into the window's log.
struct Channel {
    explicit Channel(const std::string& scenario_text = {})
        : lines(scenario_text)
    {
    }

    // Starts `name` as a cue would, then forgets what that logged.
    void StartPlaying(const std::string& name)
    {
        channel.ApplyCue(Cue(name, lines.encoding()));
        window.log.clear();
    }
    void ApplyCue(const std::string& cue)
    {
        window.log.clear();
        channel.ApplyCue(Cue(cue, lines.encoding()));
    }

    StoryFolder folder;
    ScenarioLines lines;
    FakeWindow window;
    std::unique_ptr<FakeMediaDevice> owned_device
        = std::make_unique<FakeMediaDevice>(window.log, folder.path);
    FakeMediaDevice& device = *owned_device; // the channel's
    MediaDeviceOwner devices { [this] { return std::move(owned_device); } };
    MusicChannel channel { devices, window.Timer2, window.stop, folder.path };
};

const std::vector<std::string> kStart = { "open data/b.wav", "play", "Timer2 on" };

struct CueCase {
    const char* name;
    std::string cue;
    bool playing_before; // a.wav was started before the cue
    std::vector<std::string> log;
};

class MusicChannelCue : public ::testing::TestWithParam<CueCase> { };

TEST_P(MusicChannelCue, DoesWhatTheCueLineSays)
{
    const CueCase& c = GetParam();
    Channel m;
    if (c.playing_before) {
        m.StartPlaying("a.wav");
    }
    m.ApplyCue(c.cue);
    EXPECT_THAT(m.window.log, ElementsAreArray(c.log));
}

std::vector<std::string> StartOf(const std::string& name)
{
    return { "open " + name, "play", "Timer2 on" };
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicChannelCue,
    ::testing::Values(CueCase { "on_while_playing", "on", true, {} },
        CueCase { "on_in_silence", "on", false, {} },
        CueCase { "off_while_playing", "off", true, { "stop", "Timer2 off", "repeat off" } },
        CueCase { "off_before_any_file", "off", false, { "Timer2 off" } },
        CueCase { "file_in_silence", "b.wav", false, kStart },
        CueCase { "file_while_playing", "b.wav", true, kStart },
        CueCase { "capital_on_is_a_file", "ON", true, StartOf("data/ON") },
        CueCase { "capitalised_off_is_a_file", "Off", true, StartOf("data/Off") },
        CueCase { "on_with_trailing_blank_is_a_file", "on ", true, StartOf("data/on ") },
        CueCase { "off_with_leading_blank_is_a_file", " off", true, StartOf("data/ off") },
        CueCase { "onoff_is_a_file", "onoff", false, StartOf("data/onoff") },
        CueCase { "folder_in_the_name", "bgm\\c.wav", false, StartOf("data/bgm/c.wav") }),
    [](const auto& info) { return info.param.name; });

// Cues one after another: what the last one does, and where the music and
// the loop timer are left.
struct SequenceCase {
    const char* name;
    std::vector<std::string> before; // applied first, their log dropped
    std::string cue;
    std::vector<std::string> log;
    bool loop_timer_on;
    std::string open; // the device's open file afterwards
};

class MusicChannelSequence : public ::testing::TestWithParam<SequenceCase> { };

TEST_P(MusicChannelSequence, LeavesTheMusicAsTheCuesSay)
{
    const SequenceCase& c = GetParam();
    Channel m;
    for (const std::string& cue : c.before) {
        m.channel.ApplyCue(Cue(cue));
    }
    m.ApplyCue(c.cue);
    EXPECT_THAT(m.window.log, ElementsAreArray(c.log));
    EXPECT_EQ(m.window.Timer2.Enabled(), c.loop_timer_on);
    EXPECT_EQ(m.device.opened(), c.open);
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicChannelSequence,
    ::testing::Values(SequenceCase { "on_keeps_the_music", { "a.wav" }, "on", {}, true, "data/a.wav" },
        SequenceCase { "on_keeps_the_silence", {}, "on", {}, false, "" },
        // The same file twice: it starts over, without a stop.
        SequenceCase {
            "the_same_file_opens_anew", { "a.wav" }, "a.wav", StartOf("data/a.wav"), true, "data/a.wav" },
        SequenceCase { "off_then_on_stays_silent", { "a.wav", "off" }, "on", {}, false, "data/a.wav" },
        SequenceCase { "off_then_a_file_starts_it", { "a.wav", "off" }, "b.wav", kStart, true, "data/b.wav" },
        SequenceCase { "off_before_any_file_then_on", { "off" }, "on", {}, false, "" }),
    [](const auto& info) { return info.param.name; });

// The loop timer looks every 10 ms, or once a second while the device
// repeats the sound itself.
TEST(MusicChannel, TheLoopTimerLooksAsOftenAsTheDeviceNeeds)
{
    Channel m;
    for (const bool repeats : { true, false, true }) {
        m.device.repeats_itself = repeats;
        m.channel.ApplyCue(Cue("a.ogg"));
        EXPECT_TRUE(m.window.Timer2.Enabled());
        EXPECT_EQ(m.window.Timer2.Interval(), repeats ? kRepeatWatchInterval : kLoopInterval);
        EXPECT_TRUE(m.device.repeating);
    }
}

// Whatever Open throws, the story ends with the sound error.
struct OpenErrorCase {
    const char* name;
    std::function<void()> error;
};

class MusicChannelOpenError : public ::testing::TestWithParam<OpenErrorCase> { };

TEST_P(MusicChannelOpenError, StopsBothTimersShowsTheBoxAndEnds)
{
    Channel m;
    m.window.Timer1.SetEnabled(true);
    m.StartPlaying("a.wav");
    m.device.failing = { "data/bad.wav" };
    m.device.open_error = GetParam().error;
    EXPECT_THROW(m.channel.ApplyCue(Cue("bad.wav")), ProcessExit);
    EXPECT_THAT(m.window.log,
        ElementsAre("open data/bad.wav", "Timer1 off", "Timer2 off", "custom box 音声ファイル名が不正です。",
            "end process"));
    EXPECT_FALSE(m.window.Timer1.Enabled());
    EXPECT_FALSE(m.window.Timer2.Enabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicChannelOpenError,
    ::testing::Values(OpenErrorCase { "media_device_error", nullptr },
        OpenErrorCase { "file_open_error", [] { throw FileOpenError("data\\bad.wav"); } },
        OpenErrorCase { "no_device", [] { throw MediaDeviceError::NoDevice(); } },
        OpenErrorCase { "bad_alloc", [] { throw std::bad_alloc(); } },
        OpenErrorCase { "not_an_exception_class", [] { throw 42; } }),
    [](const auto& info) { return info.param.name; });

TEST(MusicChannel, TheEmptyCueNamesTheDataFolderAndEndsTheStory)
{
    Channel m;
    m.window.Timer1.SetEnabled(true);
    m.window.log.clear();
    EXPECT_THROW(m.channel.ApplyCue(Cue("")), ProcessExit);
    EXPECT_THAT(m.window.log,
        ElementsAre(
            "open data", "Timer1 off", "Timer2 off", "custom box 音声ファイル名が不正です。", "end process"));
}

// "あい" in UTF-8 is also three CP932 characters: a UTF-8 scenario's cue
// opens its own file, not the one its bytes would name in CP932.
TEST(MusicChannel, AUtf8ScenariosCueOpensTheFileAsWritten)
{
    const std::string cue = "あい.wav";
    Channel m(ScenarioText({ { "a.jpg", "1", "2", "3", cue } }));
    ASSERT_EQ(m.lines.encoding(), TextEncoding::Utf8);
    for (const std::string& name : { cue, Cp932ToUtf8(cue) }) {
        std::ofstream(m.folder.path / "data" / name) << "x";
    }
    m.ApplyCue(cue);
    EXPECT_THAT(m.window.log, ElementsAreArray(StartOf("data/" + cue)));
}

// SetMusic(name, action): 1 starts the file, 2 stops the music (the loop
// timer is the caller's), any other action does nothing.
struct SetMusicCase {
    const char* name;
    std::int32_t action;
    bool playing_before; // a.wav was started first
    std::vector<std::string> log;
};

class MusicChannelSetMusic : public ::testing::TestWithParam<SetMusicCase> { };

TEST_P(MusicChannelSetMusic, DoesWhatTheActionSays)
{
    const SetMusicCase& c = GetParam();
    Channel m;
    if (c.playing_before) {
        m.StartPlaying("a.wav");
    }
    m.window.log.clear();
    m.channel.SetMusic(Cue("b.wav"), c.action);
    EXPECT_THAT(m.window.log, ElementsAreArray(c.log));
}

std::vector<SetMusicCase> SetMusicCases()
{
    std::vector<SetMusicCase> cases = {
        { "start", MusicChannel::kStart, false, kStart },
        { "start_while_playing", MusicChannel::kStart, true, kStart },
        { "stop", MusicChannel::kStop, true, { "stop" } },
        { "stop_in_silence", MusicChannel::kStop, false, {} },
    };
    for (const std::int32_t other : { 0, 3, -1, -2, 2147483647, -2147483647 - 1 }) {
        cases.push_back({ "other", other, true, {} });
        cases.push_back({ "other_in_silence", other, false, {} });
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicChannelSetMusic, ::testing::ValuesIn(SetMusicCases()),
    [](const auto& info) { return std::string(info.param.name) + "_" + std::to_string(info.index); });

struct TickCase {
    const char* name;
    std::int64_t position;
    std::int64_t length;
    std::vector<std::string> log;
};

class MusicChannelLoopTick : public ::testing::TestWithParam<TickCase> { };

TEST_P(MusicChannelLoopTick, RestartsASoundThatPlayedToItsEnd)
{
    const TickCase& c = GetParam();
    Channel m;
    m.StartPlaying("a.wav");
    m.device.position = c.position;
    m.device.length = c.length;
    for (int tick = 1; tick <= 3; ++tick) {
        m.window.log.clear();
        m.channel.LoopTick();
        EXPECT_THAT(m.window.log, ElementsAreArray(c.log)) << "tick " << tick;
    }
    EXPECT_EQ(m.device.opened(), "data/a.wav");
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicChannelLoopTick,
    ::testing::Values(TickCase { "at_the_end", 1000, 1000, { "position", "length", "rewind", "play" } },
        TickCase { "still_playing", 999, 1000, { "position", "length" } },
        TickCase { "at_the_start", 0, 1000, { "position", "length" } },
        TickCase { "past_the_length", 1001, 1000, { "position", "length" } },
        TickCase { "empty_sound", 0, 0, { "position", "length", "rewind", "play" } }),
    [](const auto& info) { return info.param.name; });

// Stopping the loop switches the loop timer off and tells the device, so the
// sound that plays finishes its pass instead of repeating; a device not made
// yet is not made for it.
struct StopLoopingCase {
    const char* name;
    const char* before; // the cue applied first, empty for none
    std::vector<std::string> log;
    bool device_made;
};

class MusicChannelStopLooping : public ::testing::TestWithParam<StopLoopingCase> { };

TEST_P(MusicChannelStopLooping, FinishesThePass)
{
    const StopLoopingCase& c = GetParam();
    Channel m;
    if (*c.before != '\0') {
        m.channel.ApplyCue(Cue(c.before));
    }
    m.window.log.clear();
    m.channel.StopLooping();
    EXPECT_THAT(m.window.log, ElementsAreArray(c.log));
    EXPECT_FALSE(m.window.Timer2.Enabled());
    EXPECT_EQ(m.devices.Made() != nullptr, c.device_made);
    if (c.device_made) {
        EXPECT_FALSE(m.device.repeating);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicChannelStopLooping,
    ::testing::Values(StopLoopingCase { "while_playing", "a.wav", { "Timer2 off", "repeat off" }, true },
        StopLoopingCase { "after_off", "off", { "Timer2 off" }, false },
        StopLoopingCase { "with_nothing_open", "", { "Timer2 off" }, false }),
    [](const auto& info) { return info.param.name; });

// The story stop over the channel's loop (as the reader builds it): the
// music finishes its pass before the box opens, and nothing restarts it.
TEST(MusicChannel, TheStoryStopLetsTheMusicFinishItsPassBeforeTheBox)
{
    Channel m;
    StoryStop stop(m.window.Timer1, m.channel, m.window.boxes, m.window.process);
    m.window.Timer1.SetEnabled(true);
    m.StartPlaying("a.wav");
    EXPECT_THROW(stop.StopWithBox("画像ファイル名が不正です。", "picture"), ProcessExit);
    EXPECT_THAT(m.window.log,
        ElementsAre("Timer1 off", "Timer2 off", "repeat off", "custom box 画像ファイル名が不正です。",
            "end process"));
}

// The device: made by the first cue that opens a file, once, so that a
// story without sound never opens audio.
struct MadeCase {
    const char* name;
    std::vector<std::string> cues;
    std::vector<std::string> log;
    int made; // devices made
};

class MusicChannelDevice : public ::testing::TestWithParam<MadeCase> { };

TEST_P(MusicChannelDevice, IsMadeByTheFirstCueThatOpensAFile)
{
    FakeWindow window;
    testing::StoryFolder folder;
    int made = 0;
    MediaDeviceOwner devices([&] {
        ++made;
        window.log.push_back("made");
        return std::make_unique<FakeMediaDevice>(window.log, folder.path);
    });
    MusicChannel channel(devices, window.Timer2, window.stop, folder.path);
    for (const std::string& cue : GetParam().cues) {
        channel.ApplyCue(Cue(cue));
    }
    EXPECT_THAT(window.log, ElementsAreArray(GetParam().log));
    EXPECT_EQ(made, GetParam().made);
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicChannelDevice,
    ::testing::Values(
        MadeCase { "a_file", { "a.wav" }, { "made", "open data/a.wav", "play", "Timer2 on" }, 1 },
        MadeCase { "on_and_off_need_none", { "on", "off", "on" }, { "Timer2 off" }, 0 },
        MadeCase { "off_then_two_files", { "off", "b.wav", "a.wav" },
            { "Timer2 off", "made", "open data/b.wav", "play", "Timer2 on", "open data/a.wav", "play",
                "Timer2 on" },
            1 }),
    [](const auto& info) { return info.param.name; });

// What making the device throws is no refusal of the sound: it reaches the
// caller (the window's error box), the cue is not applied, and the next cue
// that opens a file tries again.
TEST(MusicChannelDevice, AnErrorMakingItLeavesTheCue)
{
    FakeWindow window;
    testing::StoryFolder folder;
    bool fails = true;
    MediaDeviceOwner devices([&]() -> std::unique_ptr<MediaDevice> {
        if (fails) {
            throw MediaDeviceError("no audio output");
        }
        return std::make_unique<FakeMediaDevice>(window.log, folder.path);
    });
    MusicChannel channel(devices, window.Timer2, window.stop, folder.path);
    EXPECT_THROW(channel.ApplyCue(Cue("a.wav")), MediaDeviceError);
    EXPECT_FALSE(window.Timer2.Enabled());
    EXPECT_EQ(devices.Made(), nullptr);
    fails = false;
    channel.ApplyCue(Cue("a.wav"));
    EXPECT_THAT(window.log, ElementsAre("open data/a.wav", "play", "Timer2 on"));
}

// Another story in the window: the channel of the story before stops its
// sound as it goes, and the next one plays on the same device, silent until
// one of its cues opens a file.
TEST(MusicChannelDevice, TheNextStoryPlaysOnTheSameDevice)
{
    FakeWindow window;
    testing::StoryFolder folder;
    int made = 0;
    FakeMediaDevice* device = nullptr;
    MediaDeviceOwner devices([&] {
        ++made;
        auto fake = std::make_unique<FakeMediaDevice>(window.log, folder.path);
        device = fake.get();
        return fake;
    });
    std::optional<MusicChannel> channel(std::in_place, devices, window.Timer2, window.stop, folder.path);
    channel->ApplyCue(Cue("a.wav"));
    window.log.clear();
    channel.reset();
    EXPECT_THAT(window.log, ElementsAre("stop"));

    window.log.clear();
    channel.emplace(devices, window.Timer2, window.stop, folder.path);
    channel->ApplyCue(Cue("on"));
    channel->ContinueCue(Cue("a.wav")); // the story before's sound is not this one's
    EXPECT_THAT(window.log, ElementsAre("open data/a.wav", "play", "Timer2 on"));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(device->opened(), "data/a.wav");
}

// The reader's volume reaches the device whenever it is made, and a device
// made already at once.
TEST(MediaDeviceOwner, GivesTheVolumeToTheDeviceWhenItIsMade)
{
    EventLog log;
    MediaDeviceOwner devices([&log] { return std::make_unique<FakeMediaDevice>(log); });
    devices.SetVolume(0.4);
    EXPECT_EQ(devices.Made(), nullptr);
    auto& device = static_cast<FakeMediaDevice&>(devices.Get());
    EXPECT_DOUBLE_EQ(device.volume, 0.4);
    devices.SetVolume(0.7);
    EXPECT_DOUBLE_EQ(device.volume, 0.7);
    EXPECT_EQ(&devices.Get(), &device);
}

} // namespace
} // namespace pavo
