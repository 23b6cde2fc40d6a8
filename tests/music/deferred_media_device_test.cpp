#include "core/program_errors.h"
#include "music/deferred_media_device.h"
#include "support/fake_media_device.h"
#include "support/sound_bytes.h"
#include "support/story_folder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using ::testing::ElementsAre;
using testing::EventLog;
using testing::FakeMediaDevice;
using ::testing::IsEmpty;

// Built from this source file's own path: two parent_path() calls turn
// tests/music/deferred_media_device_test.cpp into tests, giving tests/fixtures/sounds. Moving this
// file to another depth breaks the lookup.
const fs::path kSounds = fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "sounds";

// A stand-in, a fake device to arrive at it, and a folder of sound files.
struct StandIn {
    fs::path Copy(const std::string& fixture, const std::string& name) const
    {
        fs::copy_file(kSounds / fixture, folder.path / "data" / name);
        return folder.path / "data" / name;
    }
    fs::path Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(folder.path / "data" / name, std::ios::binary) << bytes;
        return folder.path / "data" / name;
    }
    // Hands over the fake; the pending sound is returned, not replayed.
    std::optional<DeferredMediaDevice::Pending> Arrive()
    {
        // The fake gets the folder's path so that its log names files relative to it, as in "open
        // data/a.wav".
        auto fake = std::make_unique<FakeMediaDevice>(log, folder.path);
        // The raw pointer must be taken before the move, which leaves `fake` null. It lets a test
        // set the fake's answers after giving up ownership.
        device = fake.get();
        return stand_in.Arrive(std::move(fake));
    }

    testing::StoryFolder folder;
    EventLog log;
    DeferredMediaDevice stand_in;
    // Null until Arrive() has run, so a test must call that before using it.
    FakeMediaDevice* device = nullptr;
};

// What the stand-in is asked before the device arrives, and what it then
// hands over to be replayed.
struct PendingCase {
    const char* name;
    std::function<void(DeferredMediaDevice&, const fs::path& a, const fs::path& b)> before;
    std::optional<std::string> file; // "a.wav" or "b.mid" under data/; none: nothing open
    bool play = false;
};

class DeferredMediaDevicePending : public ::testing::TestWithParam<PendingCase> { };

TEST_P(DeferredMediaDevicePending, HandsOverWhatShouldPlayOnce)
{
    StandIn s;
    const fs::path a = s.Copy("tone_200ms.wav", "a.wav");
    const fs::path b = s.Copy("tone_500ms.mid", "b.mid");
    GetParam().before(s.stand_in, a, b);
    const std::optional<DeferredMediaDevice::Pending> pending = s.Arrive();
    if (GetParam().file) {
        ASSERT_TRUE(pending);
        EXPECT_EQ(pending->file, s.folder.path / "data" / *GetParam().file);
        EXPECT_EQ(pending->play, GetParam().play);
    } else {
        EXPECT_FALSE(pending);
    }
    // Nothing reaches the device on arrival: the caller replays.
    EXPECT_THAT(s.log, IsEmpty());
    // Once only: a second device is refused.
    EXPECT_THROW(s.stand_in.Arrive(std::make_unique<FakeMediaDevice>(s.log)), std::logic_error);
}

// The cases follow two remembered values, the file and the wish to play. Play sets the wish; Stop,
// FinishPass and a new Open clear it but leave a file open, while Close drops both. In
// "the_last_open_counts", Open(a) and Play give a.wav with true, then Open(b) gives b.mid with
// false: the wish does not carry over to the next file.
INSTANTIATE_TEST_SUITE_P(Cases, DeferredMediaDevicePending,
    ::testing::Values(PendingCase { "nothing", [](auto&, auto&, auto&) {}, std::nullopt },
        PendingCase { "open_and_play", [](auto& d, auto& a, auto&) { d.Open(a), d.Play(); }, "a.wav", true },
        PendingCase { "opened_only", [](auto& d, auto& a, auto&) { d.Open(a); }, "a.wav", false },
        PendingCase {
            "played_twice", [](auto& d, auto& a, auto&) { d.Open(a), d.Play(), d.Play(); }, "a.wav", true },
        PendingCase {
            "stop_cancels", [](auto& d, auto& a, auto&) { d.Open(a), d.Play(), d.Stop(); }, "a.wav", false },
        PendingCase { "finish_pass_cancels",
            [](auto& d, auto& a, auto&) { d.Open(a), d.Play(), d.FinishPass(); }, "a.wav", false },
        PendingCase {
            "close_cancels", [](auto& d, auto& a, auto&) { d.Open(a), d.Play(), d.Close(); }, std::nullopt },
        PendingCase { "stop_then_play",
            [](auto& d, auto& a, auto&) { d.Open(a), d.Play(), d.Stop(), d.Play(); }, "a.wav", true },
        PendingCase { "rewind_keeps_play", [](auto& d, auto& a, auto&) { d.Open(a), d.Play(), d.Rewind(); },
            "a.wav", true },
        PendingCase { "the_last_open_counts",
            [](auto& d, auto& a, auto& b) { d.Open(a), d.Play(), d.Open(b); }, "b.mid", false },
        PendingCase { "the_last_open_plays",
            [](auto& d, auto& a, auto& b) { d.Open(a), d.Play(), d.Open(b), d.Play(); }, "b.mid", true },
        PendingCase { "a_failed_open_closes",
            [](auto& d, auto& a, auto& b) {
                // The sound must be open and playing first: the case shows that a failed open
                // discards the earlier file and its play request instead of falling back to them.
                d.Open(a), d.Play();
                EXPECT_THROW(d.Open(b.parent_path() / "gone.wav"), MediaDeviceError);
            },
            std::nullopt }),
    [](const auto& info) { return info.param.name; });

// The files the device refuses before its decoder sees them fail at the
// stand-in at once, with the device's own text and detail.
struct BadFileCase {
    const char* name;
    std::string file_name;
    std::optional<std::string> bytes; // none: no file (or a folder, below)
    std::string shown_reason; // in the box text, after the path
    // Only the part after the fixed prefix "not a sound the player can open: ", which the test
    // adds itself.
    std::string detail;
};

class DeferredMediaDeviceBadFile : public ::testing::TestWithParam<BadFileCase> { };

TEST_P(DeferredMediaDeviceBadFile, FailsAtOnceAsTheDeviceDoes)
{
    const BadFileCase& c = GetParam();
    StandIn s;
    fs::path file = s.folder.path / "data" / c.file_name;
    if (c.bytes) {
        // The s suffix makes this a comparison of text; two plain char pointers would be compared
        // by address. A case without bytes and with another name leaves nothing at the path.
        s.Write(c.file_name, *c.bytes);
    } else if (c.name == "folder"s) {
        fs::create_directory(file);
    }
    // Without a file open beforehand, the last check would hold even if a failed Open left the
    // state alone.
    s.stand_in.Open(s.Copy("tone_200ms.wav", "good.wav"));
    try {
        s.stand_in.Open(file);
        FAIL() << "opened";
    } catch (const MediaDeviceError& error) {
        EXPECT_EQ(std::string(error.what()),
            "音声ファイルを開けません: " + file.string() + " (" + c.shown_reason + ")");
        EXPECT_EQ(error.detail(), "not a sound the player can open: " + c.detail);
    }
    // Opening closed the good file first, as the device does.
    EXPECT_FALSE(s.stand_in.IsOpen());
}

const std::string kGarbage = "This is not a sound file, only some text.\n"s + std::string(400, 'x');
// Compared word for word, so adding an extension to the player or changing their order means
// changing this text too.
const std::string kExtensions = "the file name's extension is none of .wav .mid .midi .rmi .mp3 .ogg .flac";

// The two extension cases hold the bytes "RIFF", so the file exists and has content, and the
// refusal rests on its name alone. A folder counts as a missing file even though its name ends in
// .wav.
INSTANTIATE_TEST_SUITE_P(Cases, DeferredMediaDeviceBadFile,
    ::testing::Values(
        BadFileCase { "missing", "gone.wav", std::nullopt, "ファイルがありません", "the file is missing" },
        BadFileCase { "folder", "folder.wav", std::nullopt, "ファイルがありません", "the file is missing" },
        BadFileCase { "other_extension", "tone.aiff", "RIFF", "再生できない種類のファイルです", kExtensions },
        BadFileCase { "no_extension", "tone", "RIFF", "再生できない種類のファイルです", kExtensions },
        BadFileCase { "empty_ogg", "empty.ogg", "", "the file is empty", "the file is empty" }),
    [](const auto& info) { return info.param.name; });

// Content the check refuses: the reason is the check's (see
// sound_file_check_test), the error the device's.
TEST(DeferredMediaDevice, RefusedContentOfEveryFormatFailsAtOnce)
{
    StandIn s;
    // The garbage is the same for five extensions, so each format's check has to refuse it. In
    // no_tracks.mid the header announces one track and the file ends there.
    const std::vector<std::pair<std::string, std::string>> files = {
        { "garbage.wav", kGarbage },
        { "garbage.mid", kGarbage },
        { "garbage.mp3", kGarbage },
        { "garbage.ogg", kGarbage },
        { "garbage.flac", kGarbage },
        { "no_tracks.mid", testing::Header(0, 1, 96) },
        { "empty.rmi", testing::WrapInRmid("") },
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        EXPECT_THROW(s.stand_in.Open(s.Write(name, bytes)), MediaDeviceError);
        EXPECT_FALSE(s.stand_in.IsOpen());
    }
    fs::copy_file(kSounds / "zero_channels.wav", s.folder.path / "data" / "zero_channels.wav");
    EXPECT_THROW(s.stand_in.Open(s.folder.path / "data" / "zero_channels.wav"), MediaDeviceError);
}

TEST(DeferredMediaDevice, OpensEveryFormatTheDevicePlays)
{
    StandIn s;
    for (const char* fixture : { "tone_200ms.wav", "tone_500ms.mid", "tone_200ms.mp3", "tone_200ms.ogg",
             "tone_200ms.flac", "no_samples.wav" }) {
        SCOPED_TRACE(fixture);
        // The fixtures are opened where they are, and there is no Close between them: each Open
        // replaces the file before it.
        EXPECT_NO_THROW(s.stand_in.Open(kSounds / fixture));
        EXPECT_TRUE(s.stand_in.IsOpen());
    }
}

// The loop timer restarts a sound whose position equals its length: before
// the device arrives nothing has played, and nothing must look ended.
TEST(DeferredMediaDevice, NothingLooksEndedBeforeTheDeviceArrives)
{
    StandIn s;
    EXPECT_EQ(s.stand_in.Position(), 0);
    EXPECT_THROW(s.stand_in.Length(), MediaDeviceError);
    s.stand_in.Open(s.Copy("no_samples.wav", "silent.wav")); // the device would call it 0 long
    // The steps run in order on the same open sound, and the empty first one checks the state
    // right after Open. With a length of 0, the position 0 would equal it and the loop timer would
    // restart the sound at each tick.
    for (const auto& step : std::vector<std::function<void()>> {
             [] {}, [&] { s.stand_in.Play(); }, [&] { s.stand_in.Rewind(); }, [&] { s.stand_in.Stop(); } }) {
        step();
        EXPECT_NE(s.stand_in.Position(), s.stand_in.Length());
    }
    // The largest 32-bit value, 2147483647, stands for a length that a position of 0 cannot reach.
    EXPECT_EQ(s.stand_in.Length(), std::numeric_limits<std::int32_t>::max());
    EXPECT_TRUE(s.stand_in.RepeatsItself());
}

TEST(DeferredMediaDevice, RequestsWithoutAFileAreRefusedAsByTheDevice)
{
    StandIn s;
    EXPECT_FALSE(s.stand_in.IsOpen());
    EXPECT_THROW(s.stand_in.Play(), MediaDeviceError);
    EXPECT_THROW(s.stand_in.Stop(), MediaDeviceError);
    EXPECT_THROW(s.stand_in.Rewind(), MediaDeviceError);
    EXPECT_THROW(s.stand_in.FinishPass(), MediaDeviceError);
    // Close is the exception among these requests: with nothing open it does nothing and does not
    // throw.
    EXPECT_NO_THROW(s.stand_in.Close());
}

TEST(DeferredMediaDevice, ForwardsEveryRequestOnceTheDeviceArrived)
{
    StandIn s;
    const fs::path a = s.Copy("tone_200ms.wav", "a.wav");
    s.Arrive();
    s.device->position = 120;
    s.device->length = 200;
    s.device->repeats_itself = false;
    EXPECT_FALSE(s.stand_in.IsOpen());
    EXPECT_THROW(s.stand_in.Play(), MediaDeviceError); // the device's refusal
    // The device decides what opens: the fake opens even a missing file.
    s.stand_in.Open(s.folder.path / "data" / "gone.wav");
    s.stand_in.Open(a);
    EXPECT_TRUE(s.stand_in.IsOpen());
    s.stand_in.Play();
    s.stand_in.Stop();
    s.stand_in.Rewind();
    EXPECT_EQ(s.stand_in.Position(), 120);
    EXPECT_EQ(s.stand_in.Length(), 200);
    EXPECT_FALSE(s.stand_in.RepeatsItself());
    s.stand_in.FinishPass();
    s.stand_in.Close();
    EXPECT_FALSE(s.stand_in.IsOpen());
    // The first "play" is the one refused with nothing open: it is logged because it reached the
    // device. IsOpen and RepeatsItself leave no entry in the log.
    EXPECT_THAT(s.log,
        ElementsAre("play", "open data/gone.wav", "open data/a.wav", "play", "stop", "rewind", "position",
            "length", "finish pass", "close"));
}

TEST(DeferredMediaDevice, ArrivingWithoutADeviceIsRefused)
{
    DeferredMediaDevice stand_in;
    // A null device is a caller's mistake, hence std::logic_error rather than MediaDeviceError,
    // and it does not count as an arrival.
    EXPECT_THROW(stand_in.Arrive(nullptr), std::logic_error);
    EXPECT_FALSE(stand_in.Arrived());
}

} // namespace
} // namespace pavo
