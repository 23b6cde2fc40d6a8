// OpenSound: a sound file opened as the player opens a cue's, played
// through SoundPlayback as the device's callback plays it.

#include "music/sound_file.h"
#include "music/sound_playback.h"
#include "music/sound_refusal.h"
#include "support/hostile_sounds.h"
#include "support/sound_bytes.h"
#include "support/sound_table.h"
#include "support/story_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::sound_table::Le16;
using testing::sound_table::Le32;
using testing::sound_table::Read;
using testing::sound_table::Riff;
using testing::sound_table::RiffChunk;
using testing::sound_table::Write;

const fs::path kSounds = fs::path(PAVO_TESTS_DIR) / "fixtures" / "sounds";

// The frames of one pass, played as the device plays it.
std::int64_t FramesOfOnePass(const fs::path& file)
{
    OpenedSound opened = OpenSound(file);
    if (!opened.silence.empty())
        return 0;
    const int channels = opened.samples->Channels();
    SoundPlayback sound(std::move(opened.samples));
    sound.SetRepeat(false);
    sound.Play();
    std::vector<float> block(1024 * static_cast<std::size_t>(channels));
    std::int64_t frames = 0;
    while (sound.Sounding())
        frames += static_cast<std::int64_t>(sound.Render(block.data(), 1024));
    EXPECT_EQ(sound.Position(), frames);
    EXPECT_EQ(sound.Length(), frames);
    return frames;
}

class SoundFileTest : public ::testing::Test {
protected:
    fs::path Write(const std::string& name, const std::string& bytes) const
    {
        testing::sound_table::Write(folder.path / name, bytes);
        return folder.path / name;
    }

    testing::StoryFolder folder;
};

// A chained Ogg file plays each stream in turn that plays at the first's
// rate and channels; one that the output would not convert so is skipped.
TEST_F(SoundFileTest, AChainedOggPlaysTheStreamsThatPlayLikeTheFirst)
{
    const std::string ogg = Read(kSounds / "tone_200ms.ogg");
    const std::int64_t one = FramesOfOnePass(kSounds / "tone_200ms.ogg");
    ASSERT_EQ(one, 4410);
    EXPECT_EQ(FramesOfOnePass(Write("two.ogg", testing::hostile::Chained(ogg, 22050, 1))), 2 * one);
    // The chain of two, and after it the same two again.
    EXPECT_EQ(FramesOfOnePass(Write(
                  "four.ogg", testing::hostile::Chained(testing::hostile::Chained(ogg, 22050, 1), 22050, 1))),
        4 * one);
    EXPECT_EQ(FramesOfOnePass(Write("one_hertz.ogg", testing::hostile::Chained(ogg, 1, 1))), one);
    EXPECT_EQ(FramesOfOnePass(Write("stereo.ogg", testing::hostile::Chained(ogg, 22050, 2))), one);
    // Its first stream again after the skipped one.
    EXPECT_EQ(FramesOfOnePass(Write("around.ogg", testing::hostile::Chained(ogg, 1, 1) + ogg)), 2 * one);
}

// Windows reads a WAV file's chunks in any order: so does the player.
TEST_F(SoundFileTest, AWavFilesChunksMayComeInAnyOrder)
{
    const testing::sound_table::WavParts parts
        = testing::sound_table::PartsOf(Read(kSounds / "tone_200ms.wav"));
    const std::string list = RiffChunk("LIST", "INFO" + RiffChunk("INAM", "odd"));
    const std::string wavs[] = {
        Riff(RiffChunk("data", parts.data) + RiffChunk("fmt ", parts.fmt)),
        Riff(list + RiffChunk("fmt ", parts.fmt) + RiffChunk("pad ", "1") + RiffChunk("data", parts.data)),
        Riff(RiffChunk("fmt ", parts.fmt) + RiffChunk("data", parts.data) + list),
    };
    for (const std::string& wav : wavs)
        EXPECT_EQ(FramesOfOnePass(Write("order.wav", wav)), 4410);
}

TEST_F(SoundFileTest, AWavFileOfAnotherCodecIsNamedWithAWayToConvertIt)
{
    const std::string fmt = Le16(0x0161) + Le16(2) + Le32(44100) + Le32(16000) + Le16(2) + Le16(16) + Le16(0);
    try {
        OpenSound(Write("wma.wav", Riff(RiffChunk("fmt ", fmt) + RiffChunk("data", std::string(64, 'x')))));
        FAIL() << "opened";
    } catch (const SoundRefused& refused) {
        EXPECT_EQ(refused.refusal().kind, SoundRefusal::Kind::Content);
        EXPECT_EQ(refused.refusal().reason,
            "WAV of format 0x0161 (Windows Media Audio) is not played: no decoder the player trusts reads "
            "it; "
            "convert it, e.g. ffmpeg -i \"wma.wav\" \"wma.ogg\" (or sox for WAV and FLAC), and name the new "
            "file in the cue");
    }
}

// What plays as silence says why; --check passes it on.
TEST_F(SoundFileTest, ASilentSoundSaysWhy)
{
    EXPECT_EQ(OpenSound(kSounds / "no_samples.wav").silence, "the file holds no samples");
    EXPECT_EQ(OpenSound(kSounds / "no_samples.flac").silence, "the file holds no samples");
    EXPECT_EQ(OpenSound(Write("still.mid",
                            testing::Header(0, 1, 96) + testing::Track("\x00\xB0\x07\x64\x60\xFF\x2F\x00"s)))
                  .silence,
        "the song plays no note");
    EXPECT_EQ(
        OpenSound(Write("none.mid", testing::Header(0, 0, 96))).silence, "the song ends where it starts");
    EXPECT_EQ(OpenSound(kSounds / "tone_200ms.flac").silence, "");
    EXPECT_EQ(OpenSound(kSounds / "tone_500ms.mid").silence, "");
}

TEST_F(SoundFileTest, AMidiFileOfMoreThanTheLimitIsRefusedUnread)
{
    const fs::path file = Write("big.mid", testing::Header(0, 1, 96) + std::string(kMaxMidiFileBytes, '\0'));
    try {
        OpenSound(file);
        FAIL() << "opened";
    } catch (const SoundRefused& refused) {
        EXPECT_EQ(refused.refusal(),
            (SoundRefusal { SoundRefusal::Kind::Content, "MIDI file is larger than 4 MB" }));
    }
}

TEST(SoundFormatOfName, FollowsTheExtensionWithoutRegardToCase)
{
    EXPECT_EQ(SoundFormatOfName("TONE.WAV"), SoundFormat::Wav);
    EXPECT_EQ(SoundFormatOfName("a/Tone.Mid"), SoundFormat::Midi);
    EXPECT_EQ(SoundFormatOfName("tone.midi"), SoundFormat::Midi);
    EXPECT_EQ(SoundFormatOfName("tone.rmi"), SoundFormat::Midi);
    EXPECT_EQ(SoundFormatOfName("tone.Mp3"), SoundFormat::Mp3);
    EXPECT_EQ(SoundFormatOfName("tone.OGG"), SoundFormat::Ogg);
    EXPECT_EQ(SoundFormatOfName("tone.flac"), SoundFormat::Flac);
    for (const char* name : { "tone.xyz", "tone", "tone.wav.bak", "tone.aiff", "tone.wa" })
        EXPECT_EQ(SoundFormatOfName(name), std::nullopt) << name;
}

} // namespace
} // namespace pavo
