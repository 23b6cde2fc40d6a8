#include "audio/midi_synth.h"
#include "audio/sdl_music_device.h"
#include "core/program_errors.h"
#include "music/sound_refusal.h"
#include "support/sound_bytes.h"
#include "support/sound_table.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fluidsynth.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using testing::Header;
using testing::LittleEndian32;
using testing::Track;
using testing::WrapInRmid;

const fs::path kSounds = fs::path(PAVO_TESTS_DIR) / "fixtures" / "sounds";

// The output's rate: positions and lengths of MIDI songs are its frames.
constexpr std::int64_t kOutputRate = 44100;

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void WriteFile(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A directory of its own for the files a test writes.
class ScratchDir {
public:
    ScratchDir()
    {
        std::random_device random;
        path_ = fs::temp_directory_path() / ("pavo_music_test_" + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~ScratchDir() { fs::remove_all(path_); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    fs::path Write(const std::string& name, const std::string& bytes) const
    {
        WriteFile(path_ / name, bytes);
        return path_ / name;
    }
    fs::path Path(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// Waits until `done` holds; false only after a generous while, so that a
// broken device fails rather than hangs.
bool Eventually(const std::function<bool()>& done)
{
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Waits until the position has gone back to the start `passes` times; it
// must stay below the length all the while.
::testing::AssertionResult Repeats(SdlMusicDevice& device, int passes)
{
    std::int64_t last = device.Position();
    int wraps = 0;
    std::optional<std::string> failure;
    const bool repeated = Eventually([&] {
        const std::int64_t position = device.Position();
        const std::int64_t length = device.Length();
        if (position >= length)
            failure = "position " + std::to_string(position) + " of " + std::to_string(length);
        wraps += position < last;
        last = position;
        return failure || wraps >= passes;
    });
    if (failure)
        return ::testing::AssertionFailure() << *failure;
    if (!repeated)
        return ::testing::AssertionFailure() << "does not repeat";
    return ::testing::AssertionSuccess();
}

// Sets an environment variable for one scope; SDL reads it at init.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const char* value)
        : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value, 1);
    }
    ~EnvironmentOverride()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

int LinesContaining(const std::string& text, const std::string& part)
{
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find(part) != std::string::npos;
    return count;
}

// The samples (-1..1) of 16-bit output.
std::vector<double> Samples(const std::string& raw)
{
    std::vector<double> samples;
    for (std::size_t at = 0; at + 2 <= raw.size(); at += 2) {
        Sint16 value;
        std::memcpy(&value, raw.data() + at, sizeof value);
        samples.push_back(value / 32768.0);
    }
    return samples;
}

bool Loud(double sample)
{
    return std::abs(sample) >= 0.001;
}

// RMS level (0..1) of 16-bit output, from the first sound to the last.
double SoundingLevel(const std::string& raw)
{
    const std::vector<double> samples = Samples(raw);
    const auto first = std::find_if(samples.begin(), samples.end(), Loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), Loud).base();
    if (first >= last)
        return 0;
    double sum = 0;
    for (auto sample = first; sample < last; ++sample)
        sum += *sample * *sample;
    return std::sqrt(sum / static_cast<double>(last - first));
}

// SDL's disk output, as fast as the device renders (no wait between
// buffers unless told), writing to `file` while the device lives.
class DiskOutput {
public:
    explicit DiskOutput(const fs::path& file, const char* delay_ms = "0")
        : driver_("SDL_AUDIODRIVER", "disk")
        , file_("SDL_DISKAUDIOFILE", file.c_str())
        , delay_("SDL_DISKAUDIODELAY", delay_ms)
    {
    }

private:
    EnvironmentOverride driver_;
    EnvironmentOverride file_;
    EnvironmentOverride delay_;
};

// What SDL's disk output wrote while `play` ran on a fresh device, at the
// pace of a sound card.
template <typename Play> std::string CaptureOnDisk(const ScratchDir& scratch, const char* name, Play play)
{
    {
        const DiskOutput disk(scratch.Path(name), "46");
        SdlMusicDevice device;
        play(device);
        std::this_thread::sleep_for(1200ms);
    }
    return ReadFile(scratch.Path(name)); // written whole once the device is closed
}

// ---- Every kind of sound file ------------------------------------------------

std::vector<testing::TableSound> TableIn(const fs::path& folder)
{
    return testing::WriteSoundTable(folder);
}

const ScratchDir& TableFolder()
{
    static const ScratchDir folder;
    return folder;
}

class EveryKindOfSound : public ::testing::TestWithParam<testing::TableSound> { };

// Each kind opens, plays one pass to its end (its position then its length,
// the frames the file holds), is heard, and repeats without its position
// ever reaching its length.
TEST_P(EveryKindOfSound, PlaysAndRepeats)
{
    const testing::TableSound& sound = GetParam();
    const fs::path file = TableFolder().Path("table") / sound.file;
    ScratchDir scratch;
    {
        const DiskOutput disk(scratch.Path("out.raw"));
        SdlMusicDevice device;
        device.Open(file);
        EXPECT_EQ(device.Position(), 0);
        EXPECT_GT(device.Length(), 0);
        EXPECT_FALSE(device.Sounding());
        EXPECT_TRUE(device.Repeat(false));
        device.Play();
        ASSERT_TRUE(Eventually([&] { return device.Position() == device.Length(); }));
        EXPECT_FALSE(device.Sounding());
        EXPECT_NEAR(static_cast<double>(device.Length()), static_cast<double>(sound.frames),
            static_cast<double>(sound.slack));

        EXPECT_TRUE(device.Repeat(true));
        device.Rewind();
        device.Play();
        EXPECT_TRUE(Repeats(device, 2));
        EXPECT_TRUE(device.Sounding());
    }
    EXPECT_GT(SoundingLevel(ReadFile(scratch.Path("out.raw"))), 0.1) << "the tone is not heard";
}

INSTANTIATE_TEST_SUITE_P(
    Table, EveryKindOfSound, ::testing::ValuesIn(TableIn(TableFolder().Path("table"))), [](const auto& info) {
        std::string name = info.param.file;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// ---- The device's requests -----------------------------------------------------

class SdlMusicDeviceTest : public ::testing::Test {
protected:
    SdlMusicDevice device;
    ScratchDir scratch;
};

TEST_F(SdlMusicDeviceTest, ExtensionsAreMatchedWithoutRegardToCase)
{
    const std::string wav = ReadFile(kSounds / "tone_200ms.wav");
    const std::string midi = ReadFile(kSounds / "tone_500ms.mid");
    const std::pair<std::string, const std::string*> files[] = {
        { "TONE.WAV", &wav },
        { "Tone.Wav", &wav },
        { "tone.MID", &midi },
        { "tone.midi", &midi },
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        device.Open(scratch.Write(name, *bytes));
        EXPECT_TRUE(device.IsOpen());
        device.Play();
        EXPECT_TRUE(device.Sounding());
    }
}

TEST_F(SdlMusicDeviceTest, RiffMidiIsUnwrapped)
{
    const std::string smf = ReadFile(kSounds / "tone_500ms.mid");
    const std::pair<std::string, std::string> files[] = {
        { "plain.rmi", WrapInRmid(smf) },
        // An odd-sized chunk before the data is padded to an even size.
        { "with_info.rmi", WrapInRmid(smf, "INFO"s + LittleEndian32(3) + "abc\0"s) },
        { "riff_midi.mid", WrapInRmid(smf) },
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        device.Open(scratch.Write(name, bytes));
        EXPECT_EQ(device.Length(), kOutputRate / 2);
        device.Play();
        EXPECT_TRUE(device.Sounding());
    }
}

// A sound of length 0 is over as soon as it starts: the loop timer finds its
// position equal to its length and rewinds it at every tick, and the audio
// callback is never kept busy with it.
TEST_F(SdlMusicDeviceTest, SoundsWithoutSamplesOpenAndStaySilent)
{
    const fs::path files[] = {
        kSounds / "no_samples.wav",
        kSounds / "no_samples.ogg",
        kSounds / "no_samples.flac",
        scratch.Write("notes_at_tick_0.mid", Header(0, 1, 96) + Track("\x00\x90\x3C\x64\x00\x80\x3C\x40"s)),
        scratch.Write("no_tracks.mid", Header(0, 0, 96)),
    };
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        ASSERT_TRUE(fs::is_regular_file(file));
        device.Open(file);
        EXPECT_TRUE(device.IsOpen());
        EXPECT_FALSE(device.Repeat(true)) << "the loop timer rewinds it";
        EXPECT_EQ(device.Length(), 0);
        for (int tick = 0; tick < 3; ++tick) {
            device.Play();
            EXPECT_FALSE(device.Sounding());
            EXPECT_EQ(device.Position(), device.Length());
            device.Rewind();
        }
        device.Stop();
        EXPECT_EQ(device.Position(), 0);
    }
}

TEST_F(SdlMusicDeviceTest, ShortSoundRepeatsWhileTheLoopTimerPolls)
{
    device.Open(kSounds / "short_50ms.wav");
    device.Play();
    EXPECT_TRUE(device.Repeat(true));
    EXPECT_TRUE(Repeats(device, 3));
}

TEST_F(SdlMusicDeviceTest, MidiRepeatsWithoutReachingItsLength)
{
    device.Open(kSounds / "tone_500ms.mid");
    device.Play();
    EXPECT_TRUE(Repeats(device, 2));
}

// A song of one short note repeats as the loop timer would restart it: a
// pass of at least 10 ms.
TEST_F(SdlMusicDeviceTest, ASongOfOneShortNoteRepeats)
{
    device.Open(scratch.Write(
        "short.mid", Header(0, 1, 96) + Track("\x00\x90\x3C\x64\x01\x80\x3C\x40\x00\xFF\x2F\x00"s)));
    EXPECT_TRUE(device.Repeat(true));
    device.Play();
    EXPECT_TRUE(Repeats(device, 3));
}

TEST_F(SdlMusicDeviceTest, StopHaltsAndKeepsThePosition)
{
    device.Open(kSounds / "tone_200ms.wav");
    device.Play();
    ASSERT_TRUE(Eventually([&] { return device.Position() > 0; }));
    device.Stop();
    EXPECT_TRUE(device.IsOpen());
    EXPECT_FALSE(device.Sounding());
    const std::int64_t stopped_at = device.Position();
    EXPECT_GT(stopped_at, 0);
    EXPECT_NE(stopped_at, device.Length());
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(device.Position(), stopped_at);

    device.Play(); // resumes where it stopped
    EXPECT_TRUE(device.Sounding());
    EXPECT_GE(device.Position(), stopped_at);
}

TEST_F(SdlMusicDeviceTest, RewindGoesBackToTheStart)
{
    device.Open(kSounds / "tone_500ms.mid");
    device.Play();
    ASSERT_TRUE(Eventually([&] { return device.Position() > kOutputRate / 10; }));
    device.Rewind(); // while playing: starts over and keeps playing
    EXPECT_TRUE(device.Sounding());
    EXPECT_LT(device.Position(), kOutputRate / 10);

    device.Stop();
    device.Rewind();
    EXPECT_EQ(device.Position(), 0);
    EXPECT_FALSE(device.Sounding());
}

TEST_F(SdlMusicDeviceTest, ReopeningTheSameFileStartsItOver)
{
    const fs::path file = kSounds / "tone_500ms.mid";
    device.Open(file);
    device.Play();
    ASSERT_TRUE(Eventually([&] { return device.Position() > kOutputRate / 10; }));
    device.Open(file);
    EXPECT_FALSE(device.Sounding());
    EXPECT_EQ(device.Position(), 0);
    device.Play();
    EXPECT_TRUE(device.Sounding());
    EXPECT_LT(device.Position(), kOutputRate / 10);
}

// Each cue reads and checks the file as it is then: a MIDI file broken since
// it was last opened is refused with the reason its content gives.
TEST_F(SdlMusicDeviceTest, AMidiFileIsCheckedAsItIsAtEachOpen)
{
    const std::string smf = ReadFile(kSounds / "tone_500ms.mid");
    const fs::path file = scratch.Write("song.mid", smf);
    device.Open(file);
    EXPECT_EQ(device.Length(), kOutputRate / 2);
    device.Play();
    EXPECT_TRUE(device.Sounding());

    std::string broken = smf;
    broken[smf.find("MTrk") - 1] = 0; // the header says 0 ticks a quarter note
    WriteFile(file, broken);
    try {
        device.Open(file);
        ADD_FAILURE() << "opened";
    } catch (const SoundRefused& refused) {
        EXPECT_EQ(refused.refusal(),
            (SoundRefusal { SoundRefusal::Kind::Content, "MIDI header says 0 ticks per quarter note" }));
    }
    EXPECT_FALSE(device.IsOpen());
    EXPECT_FALSE(device.Sounding());
}

// Waits until the device no longer sounds; the position must not go back
// meanwhile: no second pass starts.
::testing::AssertionResult FallsSilentWithinThePass(SdlMusicDevice& device)
{
    std::int64_t last = device.Position();
    std::optional<std::string> failure;
    const bool silent = Eventually([&] {
        const std::int64_t position = device.Position();
        if (position < last)
            failure = "a new pass started: " + std::to_string(last) + " then " + std::to_string(position);
        last = position;
        return failure || !device.Sounding();
    });
    if (failure)
        return ::testing::AssertionFailure() << *failure;
    if (!silent)
        return ::testing::AssertionFailure() << "still sounding";
    return ::testing::AssertionSuccess();
}

// With the loop timer switched off, the sound plays to the end of its pass
// and does not start again; it then waits to be rewound.
TEST_F(SdlMusicDeviceTest, RepeatOffStopsTheSoundAtTheEndOfItsPass)
{
    for (const char* file : { "tone_200ms.wav", "tone_200ms.ogg", "tone_500ms.mid" }) {
        SCOPED_TRACE(file);
        device.Open(kSounds / file);
        device.Play();
        EXPECT_TRUE(device.Repeat(false));
        EXPECT_TRUE(device.Sounding()) << "the pass goes on";
        EXPECT_LT(device.Position(), device.Length());
        ASSERT_TRUE(FallsSilentWithinThePass(device));
        EXPECT_EQ(device.Position(), device.Length());
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(device.Sounding()) << "started again";
        EXPECT_EQ(device.Position(), device.Length());

        // The loop timer's answer, once it runs again: the sound repeats.
        EXPECT_TRUE(device.Repeat(true));
        device.Rewind();
        device.Play();
        EXPECT_TRUE(Repeats(device, 1)) << "repeats after the rewind";
    }
}

// The switch holds for what plays later: while it is off every start plays
// one pass (a stopped sound played again, a rewind, another sound); on
// again, the sound that plays goes on past the end of its pass.
TEST_F(SdlMusicDeviceTest, TheRepeatSwitchHoldsForWhatPlaysLater)
{
    const std::pair<const char*, std::function<void()>> starts[] = {
        { "stop and play",
            [&] {
                device.Stop();
                device.Play();
            } },
        { "rewind while playing", [&] { device.Rewind(); } },
        { "another sound",
            [&] {
                device.Open(kSounds / "tone_200ms.ogg");
                device.Play();
            } },
    };
    for (const auto& [name, start] : starts) {
        SCOPED_TRACE(name);
        device.Open(kSounds / "tone_200ms.wav");
        device.Play();
        ASSERT_TRUE(Eventually([&] { return device.Position() > 0; }));
        device.Repeat(false);
        start();
        EXPECT_TRUE(device.Sounding());
        ASSERT_TRUE(FallsSilentWithinThePass(device));
        EXPECT_EQ(device.Position(), device.Length());

        device.Rewind();
        device.Play();
        device.Repeat(true);
        EXPECT_TRUE(Repeats(device, 1)) << "past the end of the pass";
        EXPECT_TRUE(device.Sounding());
    }
    device.Open(kSounds / "tone_500ms.mid");
    device.Play();
    device.Repeat(false);
    device.Repeat(true);
    EXPECT_TRUE(Repeats(device, 1)) << "MIDI on again";
}

TEST_F(SdlMusicDeviceTest, RepeatOffKeepsAStoppedOrSilentSoundAsItIs)
{
    device.Open(kSounds / "tone_200ms.wav");
    device.Play();
    ASSERT_TRUE(Eventually([&] { return device.Position() > 0; }));
    device.Stop();
    const std::int64_t stopped_at = device.Position();
    device.Repeat(false);
    EXPECT_EQ(device.Position(), stopped_at);
    EXPECT_FALSE(device.Sounding());

    device.Open(kSounds / "no_samples.wav");
    device.Play();
    EXPECT_FALSE(device.Repeat(false));
    EXPECT_EQ(device.Position(), device.Length());
}

TEST_F(SdlMusicDeviceTest, RequestsWithoutAFileAreRefused)
{
    const std::string no_device = MediaDeviceError::NoDevice().what();
    const auto expect_no_device = [&](auto request) {
        try {
            request();
            ADD_FAILURE() << "no error";
        } catch (const MediaDeviceError& error) {
            EXPECT_EQ(error.what(), no_device);
        }
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "never opened" : "after a refused open");
        EXPECT_FALSE(device.IsOpen());
        expect_no_device([&] { device.Play(); });
        expect_no_device([&] { device.Stop(); });
        expect_no_device([&] { device.Rewind(); });
        expect_no_device([&] { device.Length(); });
        EXPECT_EQ(device.Position(), 0);
        EXPECT_TRUE(device.Repeat(true)) << "nothing open to restart";
        device.Open(kSounds / "tone_200ms.wav");
        device.Play();
        EXPECT_THROW(device.Open(scratch.Path("gone.wav")), MediaDeviceError);
        EXPECT_FALSE(device.Sounding());
    }
}

TEST(SdlMusicDeviceLifetime, CanBeMadeAgainAndAgain)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SdlMusicDevice device;
        device.Open(kSounds / (round % 2 ? "tone_500ms.mid" : "tone_200ms.ogg"));
        device.Play();
        EXPECT_TRUE(device.Sounding());
    }
    // Closed with the device: nothing of SDL's audio is left.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// The synthesizer may report the same trouble thousands of times a second
// while it plays: each kind of message reaches standard error once, and
// only a few dozen kinds at all.
TEST(SdlMusicDeviceLifetime, SynthesizerMessagesReachStandardErrorOncePerKind)
{
    SdlMusicDevice device;
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 500; ++i) {
        fluid_log(FLUID_WARN, "Test voice %d on channel %d stolen", i, i % 16);
        fluid_log(FLUID_ERR, "Test ring buffer full");
    }
    std::string kind = "Test kind ";
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        for (char second = 'a'; second <= 'c'; ++second)
            fluid_log(FLUID_WARN, "%s", (kind + letter + second).c_str());
    }
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(LinesContaining(errors, "Test voice"), 1) << errors;
    EXPECT_EQ(LinesContaining(errors, "Test ring buffer full"), 1) << errors;
    EXPECT_LE(LinesContaining(errors, "Test kind"), 32) << errors;
    EXPECT_LE(LinesContaining(errors, "fluidsynth: further messages are not shown"), 1) << errors;
    EXPECT_EQ(LinesContaining(errors, "fluidsynth: "), LinesContaining(errors, "")) << errors;
}

// Its informational and debugging messages never reach standard error.
TEST(SdlMusicDeviceLifetime, SynthesizerChatterIsDropped)
{
    SdlMusicDevice device;
    ::testing::internal::CaptureStderr();
    fluid_log(FLUID_INFO, "Test loading midifile from memory");
    fluid_log(FLUID_DBG, "Test tempo=500000");
    device.Open(kSounds / "tone_500ms.mid");
    device.Play();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// SDL_SOUNDFONTS first, then FluidSynth's own default, then the soundfonts
// under each data folder, fuller sets before TimGM6mb.
TEST(SoundFonts, TheEnvironmentsFirstThenFluidSynthsThenTheDataFolders)
{
    EnvironmentOverride environment("SDL_SOUNDFONTS", "/my/own.sf2:/my/other.sf2");
    EnvironmentOverride data("XDG_DATA_DIRS", "/opt/share:/usr/share");
    const std::vector<std::string> files = SoundFontCandidates();
    ASSERT_GE(files.size(), 4u);
    EXPECT_EQ(files[0], "/my/own.sf2");
    EXPECT_EQ(files[1], "/my/other.sf2");
    const auto place = [&files](const std::string& file) {
        return std::find(files.begin(), files.end(), file) - files.begin();
    };
    const auto end = static_cast<std::ptrdiff_t>(files.size());
    EXPECT_LT(place("/opt/share/sounds/sf2/FluidR3_GM.sf2"), place("/usr/share/sounds/sf2/TimGM6mb.sf2"));
    EXPECT_LT(
        place("/usr/share/sounds/sf3/MuseScore_General.sf3"), place("/usr/share/sounds/sf2/TimGM6mb.sf2"));
    EXPECT_LT(place("/opt/share/soundfonts/FluidR3_GM.sf2"), end);
    EXPECT_LT(place("/usr/share/sounds/sf2/TimGM6mb.sf2"), end);
    EXPECT_EQ(place("/usr/local/share/sounds/sf2/TimGM6mb.sf2"), end)
        << "XDG_DATA_DIRS stands for the default";

    EnvironmentOverride no_data("XDG_DATA_DIRS", "");
    const std::vector<std::string> defaults = SoundFontCandidates();
    EXPECT_NE(std::find(defaults.begin(), defaults.end(), "/usr/local/share/sounds/sf2/TimGM6mb.sf2"),
        defaults.end());
}

TEST(SdlMusicDeviceLifetime, FallsBackToSilentOutputWhenTheDriverCannotOpen)
{
    // Another part of SDL in use keeps SDL itself (and its settings) alive
    // while devices come and go.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    struct QuitEvents {
        ~QuitEvents() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
    } quit_events;
    // "alsa" fails only on a machine without a sound card; a driver SDL does
    // not have fails everywhere.
    for (const char* driver : { "no-such-driver", "alsa" }) {
        SCOPED_TRACE(driver);
        EnvironmentOverride environment("SDL_AUDIODRIVER", driver);
        ::testing::internal::CaptureStderr();
        std::optional<SdlMusicDevice> device(std::in_place);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        const std::string used = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
        if (driver == "no-such-driver"s) {
            EXPECT_EQ(used, "dummy");
        }
        EXPECT_EQ(LinesContaining(errors, "music is silent"), used == "dummy" ? 1 : 0) << errors;

        device->Open(kSounds / "tone_200ms.wav");
        device->Play();
        EXPECT_TRUE(device->Sounding());
        std::this_thread::sleep_for(30ms);
        EXPECT_LT(device->Position(), device->Length());
    }
    // The fallback lasts only as long as the device: the next one gets the
    // driver it asks for.
    ScratchDir scratch;
    EnvironmentOverride disk_driver("SDL_AUDIODRIVER", "disk");
    EnvironmentOverride disk_file("SDL_DISKAUDIOFILE", scratch.Path("output.raw").c_str());
    SdlMusicDevice device;
    EXPECT_EQ(std::string(SDL_GetCurrentAudioDriver()), "disk");
}

// The reader's volume scales what every format sounds like, MIDI as well as
// sampled sound; 0 is silence.
TEST(SdlMusicDeviceLevel, TheVolumeScalesWavAndMidiAlike)
{
    ScratchDir scratch;
    for (const char* sound : { "tone_200ms.wav", "tone_500ms.mid" }) {
        const auto played_at = [&](const std::string& name, double gain) {
            return SoundingLevel(CaptureOnDisk(scratch, name.c_str(), [&](SdlMusicDevice& device) {
                device.SetVolume(gain);
                device.Open(kSounds / sound);
                device.Play();
            }));
        };
        const double full = played_at(std::string(sound) + ".full.raw", 1.0);
        const double half = played_at(std::string(sound) + ".half.raw", 0.5);
        const double none = played_at(std::string(sound) + ".none.raw", 0.0);
        ASSERT_GT(full, 0.001) << sound;
        EXPECT_LE(std::abs(20 * std::log10(half / full / 0.5)), 1.0)
            << sound << ": full " << full << ", half " << half;
        EXPECT_EQ(none, 0.0) << sound;
    }
}

struct Sounding {
    double span_ms = 0; // from the first sound to the last
    double longest_silence_ms = 0; // in between
};

// When 16-bit stereo output at `frequency` sounds.
Sounding SoundingOf(const std::string& raw, int frequency)
{
    const std::vector<double> samples = Samples(raw);
    const std::size_t frames = samples.size() / 2;
    const auto loud
        = [&samples](std::size_t frame) { return Loud(samples[2 * frame]) || Loud(samples[2 * frame + 1]); };
    std::size_t longest = 0;
    std::optional<std::size_t> first_loud;
    std::optional<std::size_t> last_loud;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        if (!loud(frame))
            continue;
        if (last_loud)
            longest = std::max(longest, frame - *last_loud - 1);
        last_loud = frame;
        if (!first_loud)
            first_loud = frame;
    }
    const auto ms = [frequency](std::size_t frame_count) {
        return 1000.0 * static_cast<double>(frame_count) / frequency;
    };
    return { first_loud ? ms(*last_loud - *first_loud) : 0, ms(longest) };
}

// A song cued while another plays sounds from its first note on: the song
// before stops, and freeing it (at the new song's first render) cuts nothing.
TEST(SdlMusicDeviceLevel, ASongCuedWhileAnotherPlaysSoundsFromItsStart)
{
    ScratchDir scratch;
    int frequency = 0;
    const std::string output = CaptureOnDisk(scratch, "two_songs.raw", [&](SdlMusicDevice& device) {
        frequency = 44100;
        device.Open(kSounds / "tone_500ms.mid");
        device.Play();
        std::this_thread::sleep_for(300ms);
        device.Open(scratch.Write("again.mid", ReadFile(kSounds / "tone_500ms.mid")));
        device.Play();
    });
    // The second song plays for 1.2 s before the device closes.
    const Sounding sounding = SoundingOf(output, frequency);
    EXPECT_GT(sounding.span_ms, 1200.0);
    EXPECT_LT(sounding.longest_silence_ms, 100.0);
}

// Where ALSA cannot open an output, its own lines stay off standard error:
// the one line there is the program's, saying that the music is silent.
TEST(SdlMusicDeviceLifetime, AlsaTroubleIsOneLineOfTheProgramsOwn)
{
    ScratchDir scratch;
    // A default output of a type no library provides: alsa-lib reports it on
    // any machine, with a sound card or without.
    const fs::path config = scratch.Write("asound.conf", "pcm.!default { type no_such_type }\n");
    EnvironmentOverride alsa_config("ALSA_CONFIG_PATH", config.c_str());
    EnvironmentOverride driver("SDL_AUDIODRIVER", "alsa");
    ::testing::internal::CaptureStderr();
    const std::unique_ptr<MediaDevice> device = MakeMusicDevice();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(LinesContaining(errors, "ALSA lib"), 0) << errors;
    EXPECT_EQ(LinesContaining(errors, ""), 1) << errors;
    EXPECT_EQ(LinesContaining(errors, "pavolinde: no audio output (ALSA: "), 1) << errors;
}

} // namespace
} // namespace pavo
