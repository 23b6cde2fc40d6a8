// The check opens a sound as the player does: for each kind of file, the
// player's music device (the mixer's, on SDL's dummy output) and the check
// given that device come to the same verdict.

#include "audio/sdl_music_device.h"
#include "check/story_check.h"
#include "core/program_errors.h"
#include "support/sound_bytes.h"
#include "support/story_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const fs::path kTests = fs::path(PAVO_TESTS_DIR);
const fs::path kSounds = kTests / "fixtures" / "sounds";
const fs::path kPicture = kTests.parent_path() / "demo" / "data" / "haru.jpg";

std::string Fixture(const char* name)
{
    std::ifstream in(kSounds / name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

const std::string kJunk = "not a frame of any sound, "s + std::string(400, 'x');

// The Ogg fixture's pages start at these bytes (each with "OggS").
constexpr std::size_t kSecondOggPage = 58;

std::string OggWithBadCrc()
{
    std::string ogg = Fixture("tone_200ms.ogg");
    ogg[kSecondOggPage + 22] ^= 0x5A; // the page's CRC, bytes 22 to 25
    return ogg;
}

// "fLaC" and the STREAMINFO block, marked as the last metadata block.
std::string FlacStreamInfoOnly()
{
    std::string flac = Fixture("tone_200ms.flac").substr(0, 42);
    flac[4] = static_cast<char>(flac[4] | 0x80);
    return flac;
}

class Quiet final : public TextWidth {
public:
    int PixelWidth(const std::string&) override { return 0; }
    double CharacterWidth(char32_t) override { return 0; }
    int LineHeight() override { return 0; }
};

struct SoundCase {
    const char* name;
    std::string file_name;
    std::function<std::string()> bytes;
    std::optional<bool> refused; // by the player; none where it depends on the mixer's version
};

class CheckOpensSoundsAsThePlayer : public ::testing::TestWithParam<SoundCase> { };

TEST_P(CheckOpensSoundsAsThePlayer, AndComesToTheSameVerdict)
{
    const SoundCase& c = GetParam();
    testing::StoryFolder folder;
    const fs::path data = folder.path / "data";
    std::ofstream(data / c.file_name, std::ios::binary) << c.bytes();
    fs::copy_file(kPicture, data / "a.jpg");
    std::ofstream(data / "data.txt", std::ios::binary)
        << "a.jpg\r\n1\r\n2\r\n3\r\n" + c.file_name + "\r\nw\r\na.jpg\r\n1\r\n2\r\n3\r\non\r\nw\r\nend\r\n";

    bool player_refuses = false;
    {
        SdlMusicDevice player;
        try {
            player.Open(data / c.file_name);
        } catch (const MediaDeviceError&) {
            player_refuses = true;
        }
    }
    SdlMusicDevice device;
    Quiet width;
    const CheckReport report = CheckStory(folder.path, width, { &device, {} });
    const bool check_refuses = std::any_of(report.findings.begin(), report.findings.end(),
        [](const Finding& f) { return f.line == 5 && f.severity == Finding::Severity::Error; });
    EXPECT_EQ(check_refuses, player_refuses) << FormatFindings(report);
    if (c.refused) {
        EXPECT_EQ(player_refuses, *c.refused);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CheckOpensSoundsAsThePlayer,
    ::testing::Values(SoundCase { "wav", "a.wav", [] { return Fixture("tone_200ms.wav"); }, false },
        SoundCase { "ogg", "a.ogg", [] { return Fixture("tone_200ms.ogg"); }, false },
        SoundCase { "mp3", "a.mp3", [] { return Fixture("tone_200ms.mp3"); }, false },
        SoundCase { "flac", "a.flac", [] { return Fixture("tone_200ms.flac"); }, false },
        SoundCase { "wav_of_no_channels", "b.wav", [] { return Fixture("zero_channels.wav"); }, true },
        SoundCase { "mp3_of_a_tag_an_info_frame_and_padded_frames", "a.mp3",
            [] {
                return Fixture("id3_only.mp3") + testing::ToneMp3InfoFrame(Fixture("tone_200ms.mp3"))
                    + Fixture("tone_200ms.mp3");
            },
            false },
        SoundCase { "mp3_free_format", "a.mp3",
            [] { return testing::ToneMp3AsFreeFormat(Fixture("tone_200ms.mp3")); }, false },
        // A valid first frame header, then no frame.
        SoundCase { "mp3_frameless", "b.mp3", [] { return "\xFF\xFB\x90\x00"s + kJunk; }, true },
        SoundCase { "mp3_of_one_frame", "b.mp3",
            [] { return Fixture("tone_200ms.mp3").substr(0, testing::kToneMp3FrameBytes); }, true },
        SoundCase { "ogg_bad_crc", "b.ogg", OggWithBadCrc, true },
        SoundCase { "ogg_first_page_only", "b.ogg",
            [] { return Fixture("tone_200ms.ogg").substr(0, kSecondOggPage); }, true },
        SoundCase { "flac_stream_info_only", "b.flac", FlacStreamInfoOnly, std::nullopt },
        SoundCase {
            "flac_junk_frames", "b.flac", [] { return FlacStreamInfoOnly() + kJunk; }, std::nullopt }),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace pavo
