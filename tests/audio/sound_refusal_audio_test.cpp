// What every music device refuses at Open, and how: the silent device (the
// program's when no audio output opens) and SDL's device open the sound the
// same way (OpenSound), with the same refusal.

#include "audio/sdl_music_device.h"
#include "music/silent_media_device.h"
#include "music/sound_refusal.h"
#include "support/sound_bytes.h"
#include "support/sound_table.h"
#include "support/story_folder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <tuple>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Kind = SoundRefusal::Kind;

const fs::path kSounds = fs::path(PAVO_TESTS_DIR) / "fixtures" / "sounds";
const std::string kGarbage = "This is not a sound file, only some text.\n"s + std::string(400, 'x');
const std::string kExtensions = "the file name's extension is none of .wav .mid .midi .rmi .mp3 .ogg .flac";

std::string Fixture(const char* name)
{
    std::ifstream in(kSounds / name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// 1,000 note pairs at tick 0 in a song of 1 ms: repeated, the synthesizer
// would spin both the audio thread and the window.
std::string DenseMidi()
{
    std::string events = "\x00\x90\x3C\x64"s;
    for (int i = 1; i < 2000; ++i)
        events += i % 2 ? "\x00\x3C\x00"s : "\x00\x3C\x64"s;
    return testing::Header(0, 1, 32767) + testing::Track(events + "\x01\xFF\x2F\x00"s);
}

struct RefusalCase {
    const char* name;
    std::string file_name;
    std::function<std::optional<std::string>()> bytes; // none: no file; "folder": a folder
    Kind kind;
    std::string reason; // empty: any (a decoder's words)
};

const RefusalCase kCases[] = {
    { "missing", "gone.wav", [] { return std::nullopt; }, Kind::Missing, "the file is missing" },
    { "folder", "folder.wav", [] { return "folder"s; }, Kind::NotAFile, "the name is not a file" },
    { "other_extension", "tone.aiff", [] { return Fixture("tone_200ms.wav"); }, Kind::Unsupported,
        kExtensions },
    { "no_extension", "tone", [] { return Fixture("tone_200ms.wav"); }, Kind::Unsupported, kExtensions },
    { "wav_backup", "tone.wav.bak", [] { return Fixture("tone_200ms.wav"); }, Kind::Unsupported,
        kExtensions },
    // Kinds no decoder the player trusts reads: named, with a way to convert them.
    { "wma", "bgm.wma", [] { return kGarbage; }, Kind::Unsupported,
        "Windows Media Audio is not played: no decoder the player trusts reads it; convert it, e.g. ffmpeg "
        "-i "
        "\"bgm.wma\" \"bgm.ogg\" (or sox for WAV and FLAC), and name the new file in the cue" },
    { "real_audio", "bgm.ra", [] { return kGarbage; }, Kind::Unsupported, "" },
    { "video", "movie.avi", [] { return kGarbage; }, Kind::Unsupported, "" },
    { "asf_named_mp3", "bgm.mp3", [] { return "\x30\x26\xB2\x75\x8E\x66\xCF\x11"s + kGarbage; },
        Kind::Content,
        "Windows Media Audio (ASF) is not played: no decoder the player trusts reads it; convert it, e.g. "
        "ffmpeg -i \"bgm.mp3\" \"bgm.ogg\" (or sox for WAV and FLAC), and name the new file in the cue" },
    { "wma_in_wav", "wma.wav",
        [] {
            using namespace testing::sound_table;
            return Riff(RiffChunk("fmt ",
                            Le16(0x161) + Le16(2) + Le32(44100) + Le32(16000) + Le16(2) + Le16(16) + Le16(0))
                + RiffChunk("data", kGarbage));
        },
        Kind::Content, "" },
    { "empty", "empty.ogg", [] { return ""s; }, Kind::Content, "the file is empty" },
    { "garbage_wav", "garbage.wav", [] { return kGarbage; }, Kind::Content,
        "the content is not WAV (RIFF WAVE)" },
    { "garbage_mid", "garbage.mid", [] { return kGarbage; }, Kind::Content, "" },
    { "garbage_rmi", "garbage.rmi", [] { return kGarbage; }, Kind::Content, "" },
    { "garbage_mp3", "garbage.mp3", [] { return kGarbage; }, Kind::Content, "the content is not MP3" },
    { "garbage_ogg", "garbage.ogg", [] { return kGarbage; }, Kind::Content, "the content is not Ogg" },
    { "garbage_flac", "garbage.flac", [] { return kGarbage; }, Kind::Content, "the content is not FLAC" },
    { "wav_named_ogg", "tone.ogg", [] { return Fixture("tone_200ms.wav"); }, Kind::Content,
        "the content is not Ogg" },
    { "midi_without_tracks", "none.mid", [] { return testing::Header(0, 1, 96); }, Kind::Content,
        "MIDI file has fewer tracks than its header says" },
    { "empty_rmid", "empty.rmi", [] { return testing::WrapInRmid(""); }, Kind::Content, "" },
    { "zero_channel_wav", "zero.wav", [] { return Fixture("zero_channels.wav"); }, Kind::Content, "" },
    { "dense_midi", "dense.mid", [] { return DenseMidi(); }, Kind::Content, "" },
    // Its frames are mono where its header says stereo: no frame is sound.
    { "flac_frames_disagree", "mono.flac", [] { return Fixture("stereo_header_mono_frames.flac"); },
        Kind::Content, "the decoder finds no sound in it: Error : flac channel changed mid stream." },
    { "mp3_of_a_tag_only", "tag.mp3", [] { return Fixture("id3_only.mp3"); }, Kind::Content,
        "the content is not MP3" },
    { "ogg_of_one_page", "page.ogg", [] { return Fixture("first_page_only.ogg"); }, Kind::Content, "" },
};

enum class Device { Silent, Sdl };

class SoundRefusalContract : public ::testing::TestWithParam<std::tuple<Device, RefusalCase>> {
protected:
    std::unique_ptr<MediaDevice> Make() const
    {
        if (std::get<0>(GetParam()) == Device::Silent)
            return std::make_unique<SilentMediaDevice>();
        return std::make_unique<SdlMusicDevice>();
    }

    testing::StoryFolder folder;
};

TEST_P(SoundRefusalContract, OpenRefusesTheFileAndClosesTheOneThatWasOpen)
{
    const RefusalCase& c = std::get<1>(GetParam());
    const fs::path file = folder.path / "data" / c.file_name;
    if (const std::optional<std::string> bytes = c.bytes(); bytes && *bytes == "folder") {
        fs::create_directory(file);
    } else if (bytes) {
        std::ofstream(file, std::ios::binary) << *bytes;
    }
    const std::unique_ptr<MediaDevice> device = Make();
    device->Open(kSounds / "tone_200ms.wav");
    device->Play();
    try {
        device->Open(file);
        FAIL() << "opened";
    } catch (const SoundRefused& refused) {
        EXPECT_EQ(refused.refusal().kind, c.kind);
        if (!c.reason.empty()) {
            EXPECT_EQ(refused.refusal().reason, c.reason);
        }
        EXPECT_FALSE(refused.refusal().reason.empty());
        // The box's text names the file; standard error gets the reason.
        EXPECT_NE(std::string(refused.what()).find(file.string()), std::string::npos) << refused.what();
        EXPECT_EQ(refused.detail(), "not a sound the player can open: " + refused.refusal().reason);
    }
    EXPECT_FALSE(device->IsOpen());
    EXPECT_THROW(device->Play(), MediaDeviceError);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundRefusalContract,
    ::testing::Combine(::testing::Values(Device::Silent, Device::Sdl), ::testing::ValuesIn(kCases)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) == Device::Silent ? "silent_" : "sdl_")
            + std::get<1>(info.param).name;
    });

// A FIFO in a sound's place is refused at once, never waited on.
TEST(SoundRefusal, AFifoIsNotWaitedOn)
{
    testing::StoryFolder folder;
    const fs::path fifo = folder.path / "data" / "bgm.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    SilentMediaDevice device;
    try {
        device.Open(fifo);
        FAIL() << "opened";
    } catch (const SoundRefused& refused) {
        EXPECT_EQ(refused.refusal(), (SoundRefusal { Kind::NotAFile, "the name is not a file" }));
    }
}

} // namespace
} // namespace pavo
