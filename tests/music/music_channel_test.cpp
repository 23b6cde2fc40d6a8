#include "core/cp932.h"
#include "music/deferred_media_device.h"
#include "music/music_channel.h"
#include "support/fake_media_device.h"
#include "support/fake_window.h"
#include "support/story_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>

namespace pavo {
namespace {

namespace fs = std::filesystem;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::EventLog;
using testing::FakeMediaDevice;
using testing::FakeWindow;
using ::testing::IsEmpty;
using testing::StoryFolder;

// A music channel over fakes; the device logs into the window's log.
struct Channel {
    // Starts `name` as a cue would, then forgets what that logged.
    void StartPlaying(const std::string& name)
    {
        channel.ApplyCue({ name });
        window.log.clear();
    }
    void ApplyCue(const std::string& cue, TextEncoding encoding = TextEncoding::Cp932)
    {
        window.log.clear();
        channel.ApplyCue({ cue, encoding });
    }

    StoryFolder folder;
    FakeWindow window;
    FakeMediaDevice device { window.log, folder.path };
    MusicChannel channel { device, window.Timer2, window.stop, folder.path };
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
        CueCase { "off_while_playing", "off", true, { "stop", "Timer2 off" } },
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

TEST(MusicChannel, OnLeavesTheLoopTimerAsItIs)
{
    Channel m;
    m.StartPlaying("a.wav");
    m.ApplyCue("on");
    EXPECT_TRUE(m.window.Timer2.Enabled());
    EXPECT_EQ(m.device.opened(), "data/a.wav");

    Channel silent;
    silent.ApplyCue("on");
    EXPECT_FALSE(silent.window.Timer2.Enabled());
    EXPECT_FALSE(silent.device.IsOpen());
}

TEST(MusicChannel, TheSameFileIsOpenedAnewEveryTime)
{
    Channel m;
    m.window.log.clear();
    m.channel.ApplyCue({ "a.wav" });
    m.channel.ApplyCue({ "a.wav" });
    EXPECT_THAT(m.window.log,
        ElementsAre("open data/a.wav", "play", "Timer2 on", "open data/a.wav", "play", "Timer2 on"));
    EXPECT_THAT(m.window.log, ::testing::Not(::testing::Contains("stop")));
}

TEST(MusicChannel, TheLoopTimerLooksLessOftenWhileTheDeviceRepeatsTheSound)
{
    Channel m;
    m.device.repeats_itself = true;
    m.channel.ApplyCue({ "a.ogg" });
    EXPECT_TRUE(m.window.Timer2.Enabled());
    EXPECT_EQ(m.window.Timer2.Interval(), kRepeatWatchInterval);
    m.device.repeats_itself = false;
    m.channel.ApplyCue({ "silent.wav" });
    EXPECT_TRUE(m.window.Timer2.Enabled());
    EXPECT_EQ(m.window.Timer2.Interval(), kLoopInterval);
}

TEST(MusicChannel, OffThenOnKeepsTheSilenceAndOffThenAFileStartsIt)
{
    Channel m;
    m.StartPlaying("a.wav");
    m.channel.ApplyCue({ "off" });
    m.channel.ApplyCue({ "on" });
    EXPECT_THAT(m.window.log, ElementsAre("stop", "Timer2 off"));
    EXPECT_FALSE(m.window.Timer2.Enabled());
    m.ApplyCue("b.wav");
    EXPECT_THAT(m.window.log, ElementsAreArray(kStart));
    EXPECT_TRUE(m.window.Timer2.Enabled());
}

TEST(MusicChannel, OffBeforeAnyFileThenOnStaysSilentWithoutError)
{
    Channel m;
    m.window.Timer2.SetEnabled(true);
    m.window.log.clear();
    EXPECT_NO_THROW(m.channel.ApplyCue({ "off" }));
    EXPECT_NO_THROW(m.channel.ApplyCue({ "on" }));
    EXPECT_THAT(m.window.log, ElementsAre("Timer2 off"));
    EXPECT_FALSE(m.device.IsOpen());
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
    EXPECT_THROW(m.channel.ApplyCue({ "bad.wav" }), ProcessExit);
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
    EXPECT_THROW(m.channel.ApplyCue({ "" }), ProcessExit);
    EXPECT_THAT(m.window.log,
        ElementsAre(
            "open data", "Timer1 off", "Timer2 off", "custom box 音声ファイル名が不正です。", "end process"));
}

// "あい" in UTF-8 is also three CP932 characters: a UTF-8 scenario's cue
// opens its own file, not the one its bytes would name in CP932.
TEST(MusicChannel, AUtf8ScenariosCueOpensTheFileAsWritten)
{
    const std::string cue = "あい.wav";
    Channel m;
    for (const std::string& name : { cue, Cp932ToUtf8(cue) }) {
        std::ofstream(m.folder.path / "data" / name) << "x";
    }
    m.ApplyCue(cue, TextEncoding::Utf8);
    EXPECT_THAT(m.window.log, ElementsAreArray(StartOf("data/" + cue)));
}

TEST(MusicChannel, SetMusicStartsWithActionOne)
{
    Channel m;
    m.window.log.clear();
    m.channel.SetMusic({ "a.wav" }, MusicChannel::kStart);
    EXPECT_THAT(m.window.log, ElementsAre("open data/a.wav", "play", "Timer2 on"));
}

TEST(MusicChannel, SetMusicStopsWithActionTwo)
{
    Channel m;
    m.StartPlaying("a.wav");
    m.channel.SetMusic({ "b.wav" }, MusicChannel::kStop);
    EXPECT_THAT(m.window.log, ::testing::Contains("stop"));
    EXPECT_THAT(m.window.log, ::testing::Not(::testing::Contains(::testing::StartsWith("open"))));
    EXPECT_THAT(m.window.log, ::testing::Not(::testing::Contains("play")));
}

class MusicChannelOtherAction : public ::testing::TestWithParam<std::int32_t> { };

TEST_P(MusicChannelOtherAction, DoesNothing)
{
    Channel playing;
    playing.StartPlaying("a.wav");
    playing.channel.SetMusic({ "b.wav" }, GetParam());
    EXPECT_THAT(playing.window.log, IsEmpty());
    EXPECT_EQ(playing.device.opened(), "data/a.wav");

    Channel silent;
    silent.window.log.clear();
    silent.channel.SetMusic({ "b.wav" }, GetParam());
    EXPECT_THAT(silent.window.log, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MusicChannelOtherAction, ::testing::Values(0, 3, -1, -2, 2147483647, -2147483647 - 1));

struct TickCase {
    const char* name;
    std::int32_t position;
    std::int32_t length;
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

// The loop timer the channel hands out: switching it off lets the sound that
// plays finish its pass instead of repeating; everything else goes to the
// window's timer unchanged.
struct HandedOutTimerCase {
    const char* name;
    const char* before; // the cue applied first, empty for none
    bool enable;
    std::vector<std::string> log;
};

class MusicChannelHandedOutLoopTimer : public ::testing::TestWithParam<HandedOutTimerCase> { };

TEST_P(MusicChannelHandedOutLoopTimer, SwitchingItOffFinishesThePass)
{
    const HandedOutTimerCase& c = GetParam();
    Channel m;
    if (*c.before != '\0') {
        m.channel.ApplyCue({ c.before });
    }
    m.window.log.clear();
    m.channel.loop_timer().SetEnabled(c.enable);
    EXPECT_THAT(m.window.log, ElementsAreArray(c.log));
    EXPECT_EQ(m.window.Timer2.Enabled(), c.enable);
    EXPECT_EQ(m.channel.loop_timer().Enabled(), c.enable);
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicChannelHandedOutLoopTimer,
    ::testing::Values(
        HandedOutTimerCase { "off_while_playing", "a.wav", false, { "Timer2 off", "finish pass" } },
        HandedOutTimerCase { "off_with_nothing_open", "", false, { "Timer2 off" } },
        HandedOutTimerCase { "on_while_playing", "a.wav", true, { "Timer2 on" } }),
    [](const auto& info) { return info.param.name; });

TEST(MusicChannel, TheHandedOutLoopTimerSetsTheWindowsTimer)
{
    Channel m;
    m.channel.loop_timer().SetInterval(123);
    EXPECT_EQ(m.window.Timer2.Interval(), 123u);
    EXPECT_EQ(m.channel.loop_timer().Interval(), 123u);
    m.window.Timer2.SetEnabled(true);
    EXPECT_TRUE(m.channel.loop_timer().Enabled());
}

// The story stop over the channel's loop timer (as the reader builds it): the
// music finishes its pass before the box opens, and nothing restarts it.
TEST(MusicChannel, TheStoryStopLetsTheMusicFinishItsPassBeforeTheBox)
{
    Channel m;
    StoryStop stop(m.window.Timer1, m.channel.loop_timer(), m.window.boxes, m.window.process);
    m.window.Timer1.SetEnabled(true);
    m.StartPlaying("a.wav");
    EXPECT_THROW(stop.StopWithBox("画像ファイル名が不正です。", "picture"), ProcessExit);
    EXPECT_THAT(m.window.log,
        ElementsAre("Timer1 off", "Timer2 off", "finish pass", "custom box 画像ファイル名が不正です。",
            "end process"));
}

// The channel over the stand-in the program starts with; the device arrives
// later (ConnectDevice). Sound files are real: the stand-in checks them.
struct ChannelOverStandIn {
    ChannelOverStandIn()
    {
        for (const char* name : { "a.wav", "b.wav" }) {
            fs::copy_file(fs::path(__FILE__).parent_path().parent_path() / "fixtures/sounds/tone_200ms.wav",
                folder.path / "data" / name);
        }
    }
    // Hands over a fake device, then forgets what came before.
    FakeMediaDevice& Connect(bool repeats_itself = true, std::set<std::string> failing = {})
    {
        auto device = std::make_unique<FakeMediaDevice>(window.log, folder.path);
        device->repeats_itself = repeats_itself;
        device->failing = std::move(failing);
        FakeMediaDevice& fake = *device;
        window.log.clear();
        channel.ConnectDevice(stand_in, std::move(device));
        return fake;
    }

    StoryFolder folder;
    FakeWindow window;
    DeferredMediaDevice stand_in;
    MusicChannel channel { stand_in, window.Timer2, window.stop, folder.path };
};

struct ConnectCase {
    const char* name;
    std::vector<std::string> cues; // applied before the device arrives
    bool repeats_itself;
    std::vector<std::string> log; // what the arrival does
    std::uint32_t interval; // the loop timer's afterwards
};

class MusicChannelConnect : public ::testing::TestWithParam<ConnectCase> { };

TEST_P(MusicChannelConnect, ReplaysThePendingSoundOnceAsSetMusicWould)
{
    ChannelOverStandIn m;
    for (const std::string& cue : GetParam().cues) {
        m.channel.ApplyCue({ cue });
    }
    // Before the device the loop timer has nothing to catch.
    EXPECT_EQ(m.window.Timer2.Interval(), GetParam().cues.empty() ? 4000u : kRepeatWatchInterval);
    m.Connect(GetParam().repeats_itself);
    EXPECT_THAT(m.window.log, ElementsAreArray(GetParam().log));
    EXPECT_EQ(m.window.Timer2.Interval(), GetParam().interval);
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicChannelConnect,
    ::testing::Values(ConnectCase { "no_cue", {}, true, {}, 4000 },
        ConnectCase {
            "a_file", { "a.wav" }, true, { "open data/a.wav", "play", "Timer2 on" }, kRepeatWatchInterval },
        ConnectCase { "a_file_on_a_device_that_does_not_repeat", { "a.wav" }, false,
            { "open data/a.wav", "play", "Timer2 on" }, kLoopInterval },
        ConnectCase { "the_last_file", { "a.wav", "on", "b.wav" }, true,
            { "open data/b.wav", "play", "Timer2 on" }, kRepeatWatchInterval },
        // "off" stops the sound and the loop timer: it stays open, silent.
        ConnectCase {
            "a_file_then_off", { "a.wav", "off" }, true, { "open data/a.wav" }, kRepeatWatchInterval },
        ConnectCase { "off_then_a_file", { "a.wav", "off", "b.wav" }, true,
            { "open data/b.wav", "play", "Timer2 on" }, kRepeatWatchInterval }),
    [](const auto& info) { return info.param.name; });

TEST(MusicChannelConnect, AfterTheArrivalCuesGoToTheDevice)
{
    ChannelOverStandIn m;
    m.channel.ApplyCue({ "a.wav" });
    FakeMediaDevice& device = m.Connect(false);
    m.window.log.clear();
    m.channel.ApplyCue({ "missing.wav" }); // the device, not the stand-in, decides: the fake opens it
    m.channel.ApplyCue({ "off" });
    EXPECT_THAT(
        m.window.log, ElementsAre("open data/missing.wav", "play", "Timer2 on", "stop", "Timer2 off"));
    EXPECT_EQ(device.opened(), "data/missing.wav");
    EXPECT_EQ(m.window.Timer2.Interval(), kLoopInterval);
}

// The device refuses what the stand-in's check let through: the story ends
// with the sound error, as at any cue.
TEST(MusicChannelConnect, ARefusedReplayEndsTheStoryWithTheSoundError)
{
    ChannelOverStandIn m;
    m.window.Timer1.SetEnabled(true);
    m.channel.ApplyCue({ "a.wav" });
    auto device = std::make_unique<FakeMediaDevice>(m.window.log, m.folder.path);
    device->failing = { "data/a.wav" };
    m.window.log.clear();
    EXPECT_THROW(m.channel.ConnectDevice(m.stand_in, std::move(device)), ProcessExit);
    EXPECT_THAT(m.window.log,
        ElementsAre("open data/a.wav", "Timer1 off", "Timer2 off", "custom box 音声ファイル名が不正です。",
            "end process"));
    ASSERT_EQ(m.window.boxes.details.size(), 1u);
    EXPECT_EQ(m.window.boxes.details[0],
        "the story ends: sound data\\a.wav (" + (m.folder.path / "data" / "a.wav").string()
            + "): cannot open data/a.wav");
}

TEST(MusicChannelConnect, OnlyTheChannelsOwnStandInTakesTheDevice)
{
    ChannelOverStandIn m;
    DeferredMediaDevice other;
    EXPECT_THROW(
        m.channel.ConnectDevice(other, std::make_unique<FakeMediaDevice>(m.window.log)), std::logic_error);
    EXPECT_FALSE(other.Arrived());
    EXPECT_FALSE(m.stand_in.Arrived());
}

} // namespace
} // namespace pavo
