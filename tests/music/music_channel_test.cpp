#include "core/cp932.h"
#include "music/music_channel.h"
#include "music/silent_media_device.h"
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

// A music channel over fakes; the device logs into the window's log.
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
    MusicChannel channel { std::move(owned_device), window.Timer2, window.stop, folder.path };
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
        m.channel.ApplyCue(Cue(c.before));
    }
    m.window.log.clear();
    m.channel.loop_timer().SetEnabled(c.enable);
    EXPECT_THAT(m.window.log, ElementsAreArray(c.log));
    EXPECT_EQ(m.window.Timer2.Enabled(), c.enable);
    EXPECT_EQ(m.channel.loop_timer().Enabled(), c.enable);
    EXPECT_EQ(m.device.repeating, c.enable);
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicChannelHandedOutLoopTimer,
    ::testing::Values(
        HandedOutTimerCase { "off_while_playing", "a.wav", false, { "Timer2 off", "repeat off" } },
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
        ElementsAre("Timer1 off", "Timer2 off", "repeat off", "custom box 画像ファイル名が不正です。",
            "end process"));
}

// The channel over the silent stand-in the program starts with; another
// device takes over later. Sound files are real: the stand-in checks them.
struct ChannelOverStandIn {
    ChannelOverStandIn()
    {
        for (const char* name : { "a.wav", "b.wav" }) {
            fs::copy_file(fs::path(__FILE__).parent_path().parent_path() / "fixtures/sounds/tone_200ms.wav",
                folder.path / "data" / name);
        }
    }
    std::unique_ptr<FakeMediaDevice> MakeDevice(bool repeats_itself = true)
    {
        auto device = std::make_unique<FakeMediaDevice>(window.log, folder.path);
        device->repeats_itself = repeats_itself;
        return device;
    }
    // Puts a fake in place of the stand-in, then forgets what came before.
    FakeMediaDevice& Replace(bool repeats_itself = true)
    {
        std::unique_ptr<FakeMediaDevice> device = MakeDevice(repeats_itself);
        FakeMediaDevice& fake = *device;
        window.log.clear();
        channel.ReplaceDevice(std::move(device));
        return fake;
    }

    StoryFolder folder;
    ScenarioLines lines;
    FakeWindow window;
    MusicChannel channel { std::make_unique<SilentMediaDevice>(), window.Timer2, window.stop, folder.path };
};

struct ReplaceCase {
    const char* name;
    std::vector<std::string> cues; // applied on the stand-in
    bool repeats_itself;
    std::vector<std::string> log; // what the replacement does
    std::uint32_t interval; // the loop timer's afterwards
    bool loop_timer_on;
};

class MusicChannelReplaceDevice : public ::testing::TestWithParam<ReplaceCase> { };

TEST_P(MusicChannelReplaceDevice, GoesOnWithWhatTheCuesStartedOnTheNewDevice)
{
    const ReplaceCase& c = GetParam();
    ChannelOverStandIn m;
    for (const std::string& cue : c.cues) {
        m.channel.ApplyCue(Cue(cue));
    }
    // Nothing ends on the stand-in: the loop timer has nothing to catch.
    EXPECT_EQ(m.window.Timer2.Interval(), c.cues.empty() ? 4000u : kRepeatWatchInterval);
    const FakeMediaDevice& device = m.Replace(c.repeats_itself);
    EXPECT_THAT(m.window.log, ElementsAreArray(c.log));
    EXPECT_EQ(m.window.Timer2.Interval(), c.interval);
    EXPECT_EQ(m.window.Timer2.Enabled(), c.loop_timer_on);
    EXPECT_EQ(device.repeating, c.loop_timer_on);
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicChannelReplaceDevice,
    ::testing::Values(ReplaceCase { "no_cue", {}, true, {}, 4000, false },
        ReplaceCase { "a_file", { "a.wav" }, true, { "open data/a.wav", "play", "Timer2 on" },
            kRepeatWatchInterval, true },
        ReplaceCase { "a_file_on_a_device_that_does_not_repeat", { "a.wav" }, false,
            { "open data/a.wav", "play", "Timer2 on" }, kLoopInterval, true },
        ReplaceCase { "the_last_file", { "a.wav", "on", "b.wav" }, true,
            { "open data/b.wav", "play", "Timer2 on" }, kRepeatWatchInterval, true },
        // "off" stops the sound and the loop timer: it stays open, silent.
        ReplaceCase { "a_file_then_off", { "a.wav", "off" }, true, { "open data/a.wav", "repeat off" },
            kRepeatWatchInterval, false },
        ReplaceCase { "off_then_a_file", { "a.wav", "off", "b.wav" }, true,
            { "open data/b.wav", "play", "Timer2 on" }, kRepeatWatchInterval, true }),
    [](const auto& info) { return info.param.name; });

TEST(MusicChannelReplaceDevice, LaterCuesGoToTheNewDeviceOnly)
{
    ChannelOverStandIn m;
    m.channel.ApplyCue(Cue("a.wav"));
    FakeMediaDevice& device = m.Replace(false);
    m.window.log.clear();
    m.channel.ApplyCue(Cue("missing.wav")); // the new device decides: the fake opens it
    m.channel.ApplyCue(Cue("off"));
    EXPECT_THAT(m.window.log,
        ElementsAre("open data/missing.wav", "play", "Timer2 on", "stop", "Timer2 off", "repeat off"));
    EXPECT_EQ(device.opened(), "data/missing.wav");
}

// The new device refuses what the stand-in let through: the story ends with
// the sound error, as at any cue.
TEST(MusicChannelReplaceDevice, ARefusalOfTheNewDeviceEndsTheStoryWithTheSoundError)
{
    ChannelOverStandIn m;
    m.window.Timer1.SetEnabled(true);
    m.channel.ApplyCue(Cue("a.wav"));
    std::unique_ptr<FakeMediaDevice> device = m.MakeDevice();
    device->failing = { "data/a.wav" };
    m.window.log.clear();
    EXPECT_THROW(m.channel.ReplaceDevice(std::move(device)), ProcessExit);
    EXPECT_THAT(m.window.log,
        ElementsAre("open data/a.wav", "Timer1 off", "Timer2 off", "custom box 音声ファイル名が不正です。",
            "end process"));
    ASSERT_EQ(m.window.boxes.details.size(), 1u);
    EXPECT_EQ(m.window.boxes.details[0],
        "the story ends: sound data\\a.wav (" + (m.folder.path / "data" / "a.wav").string()
            + "): cannot open data/a.wav");
}

// The expected device: the first cue that opens a file waits for it, so the
// file is opened (and checked) once, on the device that plays it.
struct ArrivalCase {
    const char* name;
    std::vector<std::string> cues;
    std::vector<std::string> log;
};

class MusicChannelExpectedDevice : public ::testing::TestWithParam<ArrivalCase> { };

TEST_P(MusicChannelExpectedDevice, ComesAtTheFirstCueThatOpensAFile)
{
    ChannelOverStandIn m;
    int arrivals = 0;
    m.channel.ExpectDevice([&] {
        ++arrivals;
        m.window.log.push_back("arrives");
        return m.MakeDevice();
    });
    for (const std::string& cue : GetParam().cues) {
        m.channel.ApplyCue(Cue(cue));
    }
    EXPECT_THAT(m.window.log, ElementsAreArray(GetParam().log));
    m.channel.ConnectDevice(); // came already, or comes now: once either way
    EXPECT_EQ(arrivals, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicChannelExpectedDevice,
    ::testing::Values(
        ArrivalCase { "a_file", { "a.wav" }, { "arrives", "open data/a.wav", "play", "Timer2 on" } },
        ArrivalCase { "on_and_off_need_no_device", { "on", "off" }, { "Timer2 off" } },
        ArrivalCase { "off_then_a_file", { "off", "b.wav", "a.wav" },
            { "Timer2 off", "arrives", "open data/b.wav", "play", "Timer2 on", "open data/a.wav", "play",
                "Timer2 on" } }),
    [](const auto& info) { return info.param.name; });

TEST(MusicChannelExpectedDevice, NoneComingLeavesTheStandInPlaying)
{
    ChannelOverStandIn m;
    m.channel.ExpectDevice([] { return nullptr; });
    m.channel.ApplyCue(Cue("a.wav"));
    EXPECT_THAT(m.window.log, ElementsAre("Timer2 on"));
    EXPECT_EQ(m.window.Timer2.Interval(), kRepeatWatchInterval);
    // The stand-in still refuses a missing file.
    EXPECT_THROW(m.channel.ApplyCue(Cue("gone.wav")), ProcessExit);
}

// What making the device throws leaves the cue unapplied and reaches the
// caller (at start-up: no window, the error box); the stand-in stays.
TEST(MusicChannelExpectedDevice, AnErrorMakingItLeavesTheCue)
{
    ChannelOverStandIn m;
    m.channel.ExpectDevice(
        []() -> std::unique_ptr<MediaDevice> { throw MediaDeviceError("no audio output"); });
    EXPECT_THROW(m.channel.ApplyCue(Cue("a.wav")), MediaDeviceError);
    EXPECT_FALSE(m.window.Timer2.Enabled());
    m.channel.ApplyCue(Cue("a.wav")); // expected no more: the stand-in takes it
    EXPECT_TRUE(m.window.Timer2.Enabled());
}

// The next page's cue: a file of a kind the device reads ahead is named to it,
// as the cue will resolve it; other kinds and keywords need nothing, and a
// device on its way is not the one in place.
TEST(MusicChannelNextCue, NamesTheFileToTheDeviceThatWillOpenIt)
{
    Channel m;
    for (const char* cue : { "a.mid", "on", "b.wav", "off", "Sub\\B.MID" }) {
        m.channel.NextCue(Cue(cue));
    }
    EXPECT_THAT(m.device.read_ahead, ElementsAre("data/a.mid", "data/Sub/B.MID"));
    EXPECT_THAT(m.window.log, IsEmpty());

    m.channel.ExpectDevice([] { return nullptr; });
    m.channel.NextCue(Cue("c.mid"));
    EXPECT_EQ(m.device.read_ahead.size(), 2u);
}

} // namespace
} // namespace pavo
