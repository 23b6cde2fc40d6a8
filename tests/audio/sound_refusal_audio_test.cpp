// What every music device refuses at Open, and how: the silent device (the
// program's when no audio output opens) and the mixer's device make the same
// checks before a decoder sees the file, with the same refusal; only the
// mixer's decoders refuse more.

#include "audio/sdl_music_device.h"
#include "music/silent_media_device.h"
#include "music/sound_refusal.h"
#include "support/sound_bytes.h"
#include "support/story_folder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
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
    bool silent_refuses = true; // false: only the mixer's decoder sees the fault
};

const RefusalCase kCases[] = {
    { "missing", "gone.wav", [] { return std::nullopt; }, Kind::Missing, "the file is missing" },
    { "folder", "folder.wav", [] { return "folder"s; }, Kind::NotAFile, "the name is not a file" },
    { "other_extension", "tone.aiff", [] { return Fixture("tone_200ms.wav"); }, Kind::Unsupported,
        kExtensions },
    { "no_extension", "tone", [] { return Fixture("tone_200ms.wav"); }, Kind::Unsupported, kExtensions },
    { "wav_backup", "tone.wav.bak", [] { return Fixture("tone_200ms.wav"); }, Kind::Unsupported,
        kExtensions },
    { "empty", "empty.ogg", [] { return ""s; }, Kind::Content, "the file is empty" },
    { "garbage_wav", "garbage.wav", [] { return kGarbage; }, Kind::Content, "the content is not WAV" },
    { "garbage_mid", "garbage.mid", [] { return kGarbage; }, Kind::Content, "" },
    { "garbage_rmi", "garbage.rmi", [] { return kGarbage; }, Kind::Content, "" },
    { "garbage_mp3", "garbage.mp3", [] { return kGarbage; }, Kind::Content, "the content is not MP3" },
    { "garbage_ogg", "garbage.ogg", [] { return kGarbage; }, Kind::Content, "the content is not Ogg" },
    { "garbage_flac", "garbage.flac", [] { return kGarbage; }, Kind::Content, "the content is not FLAC" },
    { "midi_without_tracks", "none.mid", [] { return testing::Header(0, 1, 96); }, Kind::Content,
        "MIDI file has fewer tracks than its header says" },
    { "empty_rmid", "empty.rmi", [] { return testing::WrapInRmid(""); }, Kind::Content, "" },
    { "zero_channel_wav", "zero.wav", [] { return Fixture("zero_channels.wav"); }, Kind::Content, "" },
    { "dense_midi", "dense.mid", [] { return DenseMidi(); }, Kind::Content, "" },
    // Its frames are mono where its header says stereo: the mixer's FLAC
    // decoder would write past its buffer.
    { "flac_frames_disagree", "mono.flac", [] { return Fixture("stereo_header_mono_frames.flac"); },
        Kind::Content, "FLAC frame holds 1 channels where its STREAMINFO says 2" },
    // The mixer would copy the comment the FLAC library gives as no string.
    { "flac_empty_comment", "comment.flac",
        [] {
            std::string flac = Fixture("tone_200ms.flac");
            flac[86] = 0; // the one comment's length, after the vendor string
            return flac;
        },
        Kind::Content, "FLAC VORBIS_COMMENT block holds an empty comment" },
    // The decoder would read the headers of every link, for seconds.
    { "ogg_of_101_links", "chain.ogg",
        [] {
            std::string chain;
            for (int link = 0; link < 101; ++link)
                chain += Fixture("tone_200ms.ogg");
            return chain;
        },
        Kind::Content, "Ogg file chains more than 100 streams, which take too long to open" },
    // The decoder would find no second frame, and say so on standard error.
    { "frame_then_garbage_mp3", "frame.mp3", [] { return "\xFF\xFB\x90\x00"s + kGarbage; }, Kind::Content,
        "MP3 file has no MPEG audio frame followed by another where it ends, within 65536 bytes after its "
        "tags" },
    // The mixer's tag reader would copy the title by its declared size out
    // of a 1024-byte buffer on the stack (the tag is the 34 bytes it says).
    { "mp3_title_past_the_tag_buffer", "title.mp3",
        [] {
            const std::string title = "TIT2"s + "\x00\x4D\x49\x44"s + "\0\0\0"s + std::string(23, 't');
            return "ID3\x03\x00\x00\x00\x00\x00\x22"s + title + Fixture("tone_200ms.mp3");
        },
        Kind::Content,
        "ID3 tag's TIT2 frame is 5065028 bytes; the mixer reads text frames of less than 1024" },
    // The content check reads an Ogg stream's first page only; the decoder
    // refuses the rest.
    { "ogg_of_one_page", "page.ogg", [] { return Fixture("first_page_only.ogg"); }, Kind::Decoder, "",
        false },
};

enum class Device { Silent, Mixer };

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
    const auto& [kind_of_device, c] = GetParam();
    const fs::path file = folder.path / "data" / c.file_name;
    if (const std::optional<std::string> bytes = c.bytes(); bytes && *bytes == "folder") {
        fs::create_directory(file);
    } else if (bytes) {
        std::ofstream(file, std::ios::binary) << *bytes;
    }
    const std::unique_ptr<MediaDevice> device = Make();
    device->Open(kSounds / "tone_200ms.wav");
    device->Play();
    if (kind_of_device == Device::Silent && !c.silent_refuses) {
        device->Open(file);
        EXPECT_TRUE(device->IsOpen());
        return;
    }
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
    ::testing::Combine(::testing::Values(Device::Silent, Device::Mixer), ::testing::ValuesIn(kCases)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) == Device::Silent ? "silent_" : "mixer_")
            + std::get<1>(info.param).name;
    });

// The checks alone, as the story check asks for them: the silent device's refusal.
TEST(SoundFileRefusal, IsTheRefusalOfTheChecksOrNone)
{
    testing::StoryFolder folder;
    EXPECT_EQ(SoundFileRefusal(kSounds / "tone_200ms.flac"), std::nullopt);
    EXPECT_EQ(
        SoundFileRefusal(folder.path / "gone.mid"), (SoundRefusal { Kind::Missing, "the file is missing" }));
    EXPECT_EQ(SoundFileRefusal(kSounds / "stereo_header_mono_frames.flac"),
        (SoundRefusal { Kind::Content, "FLAC frame holds 1 channels where its STREAMINFO says 2" }));
}

} // namespace
} // namespace pavo
