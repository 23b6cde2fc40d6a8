#include "audio/midi_synth.h"
#include "audio/sdl_music_device.h"
#include "core/program_errors.h"
#include "music/sound_refusal.h"
#include "support/sound_bytes.h"

#include <SDL.h>
#include <SDL_mixer.h>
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
#include <memory>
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
using testing::BigEndian16;
using testing::BigEndian32;
using testing::Chunk;
using testing::Header;
using testing::LittleEndian16;
using testing::LittleEndian32;
using testing::Track;
using testing::WrapInRmid;

const fs::path kSounds = fs::path(PAVO_TESTS_DIR) / "fixtures" / "sounds";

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

// The mixer plays music: its own, or the device's synthesizer (MIDI) through
// the mixer's music hook.
bool MixerPlaying(const SdlMusicDevice& device)
{
    return Mix_PlayingMusic() != 0 || (Mix_GetMusicHookData() != nullptr && device.Sounding());
}

class SdlMusicDeviceTest : public ::testing::Test {
protected:
    SdlMusicDevice device;
    ScratchDir scratch;
};

struct GoodSound {
    const char* file;
    std::int32_t min_length_ms;
    std::int32_t max_length_ms;
};

TEST_F(SdlMusicDeviceTest, EachFormatOpensPlaysAndHasItsLength)
{
    const GoodSound sounds[] = {
        { "tone_200ms.wav", 200, 200 },
        { "tone_200ms.ogg", 200, 200 },
        { "tone_200ms.flac", 200, 200 },
        { "tone_200ms.mp3", 200, 300 }, // the encoder pads the frames
        { "tone_500ms.mid", 500, 500 },
    };
    for (const GoodSound& sound : sounds) {
        SCOPED_TRACE(sound.file);
        device.Open(kSounds / sound.file);
        ASSERT_TRUE(device.IsOpen());
        EXPECT_GE(device.Length(), sound.min_length_ms);
        EXPECT_LE(device.Length(), sound.max_length_ms);
        EXPECT_EQ(device.Position(), 0);
        device.Play();
        EXPECT_TRUE(MixerPlaying(device));
        std::this_thread::sleep_for(80ms);
        EXPECT_TRUE(MixerPlaying(device));
        EXPECT_GT(device.Position(), 0);
        EXPECT_LT(device.Position(), device.Length());
    }
}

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
        EXPECT_TRUE(MixerPlaying(device));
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
        EXPECT_EQ(device.Length(), 500);
        device.Play();
        EXPECT_TRUE(MixerPlaying(device));
    }
}

// A sound of length 0 is over as soon as it starts: the loop timer finds its
// position equal to its length and rewinds it at every tick, and the mixer is
// never kept busy with it.
TEST_F(SdlMusicDeviceTest, SoundsWithoutSamplesOpenAndStaySilent)
{
    const fs::path files[] = {
        kSounds / "no_samples.wav",
        kSounds / "no_samples.ogg",
        kSounds / "no_samples.flac",
        kSounds / "id3_only.mp3",
        scratch.Write("notes_at_tick_0.mid", Header(0, 1, 96) + Track("\x00\x90\x3C\x64\x00\x80\x3C\x40"s)),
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
            EXPECT_FALSE(MixerPlaying(device));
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
    // Like the program's 10 ms loop timer: equality would restart the sound.
    for (int poll = 0; poll < 30; ++poll) {
        std::this_thread::sleep_for(10ms);
        const std::int32_t position = device.Position();
        ASSERT_NE(position, device.Length()) << "poll " << poll;
        ASSERT_GE(position, 0);
        ASSERT_LT(position, device.Length());
    }
    EXPECT_TRUE(MixerPlaying(device));
}

TEST_F(SdlMusicDeviceTest, MidiRepeatsWithoutReachingItsLength)
{
    device.Open(kSounds / "tone_500ms.mid");
    device.Play();
    for (int poll = 0; poll < 70; ++poll) {
        std::this_thread::sleep_for(10ms);
        ASSERT_LT(device.Position(), device.Length()) << "poll " << poll;
    }
    EXPECT_TRUE(MixerPlaying(device));
}

TEST_F(SdlMusicDeviceTest, StopHaltsAndKeepsThePosition)
{
    device.Open(kSounds / "tone_200ms.wav");
    device.Play();
    std::this_thread::sleep_for(90ms);
    device.Stop();
    EXPECT_TRUE(device.IsOpen());
    EXPECT_FALSE(MixerPlaying(device));
    const std::int32_t stopped_at = device.Position();
    EXPECT_GT(stopped_at, 0);
    EXPECT_NE(stopped_at, device.Length());
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(device.Position(), stopped_at);

    device.Play(); // resumes where it stopped
    EXPECT_TRUE(MixerPlaying(device));
    EXPECT_GE(device.Position(), stopped_at);
}

TEST_F(SdlMusicDeviceTest, RewindGoesBackToTheStart)
{
    device.Open(kSounds / "tone_500ms.mid");
    device.Play();
    std::this_thread::sleep_for(150ms);
    device.Rewind(); // while playing: starts over and keeps playing
    EXPECT_TRUE(MixerPlaying(device));
    EXPECT_LT(device.Position(), 100);

    std::this_thread::sleep_for(150ms);
    device.Stop();
    device.Rewind();
    EXPECT_EQ(device.Position(), 0);
    EXPECT_FALSE(MixerPlaying(device));
}

TEST_F(SdlMusicDeviceTest, SoundThatStoppedByItselfWaitsToBeRewound)
{
    device.Open(kSounds / "tone_200ms.ogg");
    device.Play();
    std::this_thread::sleep_for(50ms);
    Mix_HaltMusic(); // what the mixer does when the decoder gives up
    EXPECT_EQ(device.Position(), device.Length());

    // The loop timer's answer.
    device.Rewind();
    EXPECT_NE(device.Position(), device.Length());
    device.Play();
    EXPECT_TRUE(MixerPlaying(device));
    EXPECT_LT(device.Position(), device.Length());
}

TEST_F(SdlMusicDeviceTest, ReopeningTheSameFileStartsItOver)
{
    const fs::path file = kSounds / "tone_500ms.mid";
    device.Open(file);
    device.Play();
    std::this_thread::sleep_for(200ms);
    ASSERT_GE(device.Position(), 150);
    device.Open(file);
    EXPECT_FALSE(MixerPlaying(device));
    EXPECT_EQ(device.Position(), 0);
    device.Play();
    EXPECT_TRUE(MixerPlaying(device));
    EXPECT_LT(device.Position(), 100);
}

// Each cue reads and checks the file as it is then: a MIDI file broken since
// it was last opened is refused with the reason its content gives.
TEST_F(SdlMusicDeviceTest, AMidiFileIsCheckedAsItIsAtEachOpen)
{
    const std::string smf = ReadFile(kSounds / "tone_500ms.mid");
    const fs::path file = scratch.Write("song.mid", smf);
    device.Open(file);
    EXPECT_EQ(device.Length(), 500);
    device.Play();
    EXPECT_TRUE(MixerPlaying(device));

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
    EXPECT_FALSE(MixerPlaying(device));
}

// Waits (at most a few seconds) until the device no longer sounds; the
// position must not go back meanwhile: no second pass starts.
::testing::AssertionResult FallsSilentWithinThePass(SdlMusicDevice& device)
{
    const auto give_up = std::chrono::steady_clock::now() + 5s;
    std::int32_t last = device.Position();
    while (device.Sounding()) {
        const std::int32_t position = device.Position();
        if (position < last)
            return ::testing::AssertionFailure() << "a new pass started: " << last << " then " << position;
        last = position;
        if (std::chrono::steady_clock::now() > give_up)
            return ::testing::AssertionFailure() << "still sounding";
        std::this_thread::sleep_for(2ms);
    }
    return ::testing::AssertionSuccess();
}

// With the loop timer switched off, the sound plays to the end of its pass
// and does not start again; it then waits to be rewound, as a sound that
// stopped by itself.
TEST_F(SdlMusicDeviceTest, RepeatOffStopsTheSoundAtTheEndOfItsPass)
{
    for (const char* file : { "tone_200ms.wav", "tone_200ms.ogg", "tone_500ms.mid" }) {
        SCOPED_TRACE(file);
        device.Open(kSounds / file);
        device.Play();
        EXPECT_TRUE(device.Repeat(false));
        EXPECT_TRUE(MixerPlaying(device)) << "the pass goes on";
        EXPECT_LT(device.Position(), device.Length());
        ASSERT_TRUE(FallsSilentWithinThePass(device));
        EXPECT_FALSE(MixerPlaying(device));
        EXPECT_EQ(device.Position(), device.Length());
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(MixerPlaying(device)) << "started again";
        EXPECT_EQ(device.Position(), device.Length());

        // The loop timer's answer, once it runs again: the sound repeats.
        EXPECT_TRUE(device.Repeat(true));
        device.Rewind();
        device.Play();
        std::this_thread::sleep_for(std::chrono::milliseconds(device.Length() + 100));
        EXPECT_TRUE(MixerPlaying(device)) << "repeats after the rewind";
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
        std::this_thread::sleep_for(50ms);
        device.Repeat(false);
        start();
        EXPECT_TRUE(MixerPlaying(device));
        ASSERT_TRUE(FallsSilentWithinThePass(device));
        EXPECT_EQ(device.Position(), device.Length());

        device.Rewind();
        device.Play();
        device.Repeat(true);
        std::this_thread::sleep_for(400ms); // past the end of the pass
        EXPECT_TRUE(MixerPlaying(device));
        EXPECT_LT(device.Position(), device.Length());
    }
    device.Open(kSounds / "tone_500ms.mid");
    device.Play();
    device.Repeat(false);
    device.Repeat(true);
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(MixerPlaying(device)) << "MIDI on again";
}

TEST_F(SdlMusicDeviceTest, RepeatOffKeepsAStoppedOrSilentSoundAsItIs)
{
    device.Open(kSounds / "tone_200ms.wav");
    device.Play();
    std::this_thread::sleep_for(50ms);
    device.Stop();
    const std::int32_t stopped_at = device.Position();
    device.Repeat(false);
    EXPECT_EQ(device.Position(), stopped_at);
    EXPECT_FALSE(MixerPlaying(device));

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
        EXPECT_FALSE(MixerPlaying(device));
    }
}

TEST(SdlMusicDeviceLifetime, OnlyOneDeviceAtATime)
{
    SdlMusicDevice first;
    EXPECT_THROW(SdlMusicDevice second, std::logic_error);
    first.Open(kSounds / "tone_200ms.wav");
    first.Play();
    EXPECT_TRUE(MixerPlaying(first));
}

TEST(SdlMusicDeviceLifetime, CanBeMadeAgainAndAgain)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SdlMusicDevice device;
        device.Open(kSounds / (round % 2 ? "tone_500ms.mid" : "tone_200ms.ogg"));
        device.Play();
        EXPECT_TRUE(MixerPlaying(device));
    }
    // Closed with the device: nothing of SDL's audio is left.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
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

// SDL_SOUNDFONTS first, then where the distributions put their General MIDI
// soundfonts, under each folder of $XDG_DATA_DIRS in turn.
TEST(SoundFonts, TheEnvironmentsFirstThenTheDistributionsPlaces)
{
    // The mixer's list: SDL_SOUNDFONTS, unless the program set one (as an
    // earlier device may have). An empty XDG_DATA_DIRS means the default.
    EnvironmentOverride environment("SDL_SOUNDFONTS", "/my/own.sf2:/my/other.sf2");
    EnvironmentOverride data_dirs("XDG_DATA_DIRS", "");
    Mix_SetSoundFonts(nullptr);
    const std::vector<std::string> files = SoundFontCandidates();
    ASSERT_GE(files.size(), 4u);
    EXPECT_EQ(files[0], "/my/own.sf2");
    EXPECT_EQ(files[1], "/my/other.sf2");
    const auto place = [&files](const std::string& file) {
        return std::find(files.begin(), files.end(), file) - files.begin();
    };
    EXPECT_LT(place("/usr/local/share/soundfonts/default.sf2"), place("/usr/share/soundfonts/default.sf2"));
    EXPECT_LT(place("/usr/share/soundfonts/default.sf2"), place("/usr/share/sounds/sf2/FluidR3_GM.sf2"));
    EXPECT_LT(place("/usr/share/sounds/sf2/FluidR3_GM.sf2"), place("/usr/share/sounds/sf2/default-GM.sf2"));
    EXPECT_LT(place("/usr/share/sounds/sf2/default-GM.sf2"), static_cast<std::ptrdiff_t>(files.size()));
}

TEST(SoundFonts, FollowTheDataFolders)
{
    EnvironmentOverride environment("SDL_SOUNDFONTS", "/my/own.sf2");
    EnvironmentOverride data_dirs("XDG_DATA_DIRS", "/first:/second/");
    Mix_SetSoundFonts(nullptr);
    const std::vector<std::string> files = SoundFontCandidates();
    const auto place = [&files](const std::string& file) {
        return std::find(files.begin(), files.end(), file) - files.begin();
    };
    const auto size = static_cast<std::ptrdiff_t>(files.size());
    EXPECT_EQ(place("/my/own.sf2"), 0);
    EXPECT_EQ(place("/first/soundfonts/default.sf2"), 1);
    EXPECT_LT(place("/first/sounds/sf2/TimGM6mb.sf2"), place("/second/soundfonts/default.sf2"));
    EXPECT_LT(place("/second/sounds/sf2/TimGM6mb.sf2"), size);
    EXPECT_EQ(place("/usr/local/share/soundfonts/default.sf2"), size);
    // At most FluidSynth's own default comes after the folders' files.
    EXPECT_GE(place("/second/sounds/sf2/TimGM6mb.sf2"), size - 2);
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
        EXPECT_TRUE(MixerPlaying(*device));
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

// What SDL's disk output wrote while `play` ran on a fresh device.
template <typename Play> std::string CaptureOnDisk(const ScratchDir& scratch, const char* name, Play play)
{
    EnvironmentOverride driver("SDL_AUDIODRIVER", "disk");
    EnvironmentOverride file("SDL_DISKAUDIOFILE", scratch.Path(name).c_str());
    {
        SdlMusicDevice device;
        int frequency = 0;
        int channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        EXPECT_EQ(format, AUDIO_S16SYS);
        play(device);
        std::this_thread::sleep_for(1200ms);
    }
    return ReadFile(scratch.Path(name)); // written whole once the device is closed
}

// The device plays MIDI on its own synthesizer; it sounds as loud as the
// mixer played the same file (within 1 dB).
TEST(SdlMusicDeviceLevel, MidiIsAsLoudAsTheMixerPlayedIt)
{
    ScratchDir scratch;
    const std::string song = ReadFile(kSounds / "tone_500ms.mid");
    Mix_Music* by_mixer = nullptr;
    const std::string mixer_output = CaptureOnDisk(scratch, "mixer.raw", [&](SdlMusicDevice&) {
        by_mixer = Mix_LoadMUSType_RW(
            SDL_RWFromConstMem(song.data(), static_cast<int>(song.size())), MUS_MID, SDL_TRUE);
        ASSERT_NE(by_mixer, nullptr) << Mix_GetError();
        Mix_PlayMusic(by_mixer, -1);
    });
    const std::string device_output = CaptureOnDisk(scratch, "device.raw", [&](SdlMusicDevice& device) {
        device.Open(kSounds / "tone_500ms.mid");
        device.Play();
    });
    Mix_FreeMusic(by_mixer);
    const double mixer_level = SoundingLevel(mixer_output);
    const double device_level = SoundingLevel(device_output);
    ASSERT_GT(mixer_level, 0.001);
    ASSERT_GT(device_level, 0.001);
    EXPECT_LE(std::abs(20 * std::log10(device_level / mixer_level)), 1.0)
        << "mixer " << mixer_level << ", device " << device_level;
}

// The reader's volume scales what every format sounds like, MIDI (the
// device's own synthesizer) as well as the mixer's own music; 0 is silence.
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
        Uint16 format = 0;
        int channels = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        ASSERT_EQ(channels, 2);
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

} // namespace
} // namespace pavo
