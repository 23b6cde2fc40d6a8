#include "picture/scenario_picture_decoder.h"
#include "support/jpeg_writer.h"
#include "support/story_folder.h"
#include "support/worker_gate.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace pavo {
namespace {

using testing::Rgb;
using testing::SolidPicture;

constexpr Rgb kRed { 255, 0, 0 };
constexpr Rgb kBlue { 0, 0, 255 };

void WritePicture(const std::filesystem::path& file, Rgb colour)
{
    const auto bytes = SolidPicture(32, 16, colour);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What a decoder makes of `line` (Load + Convert), or the error it throws.
struct Loaded {
    Bitmap bitmap;
    std::string error;
};

Loaded Load(PictureDecoderFactory& decoders, const std::string& line)
{
    Loaded loaded;
    try {
        auto decoder = decoders.MakeDecoder();
        decoder->Load(0, line, TextEncoding::Cp932);
        loaded.bitmap = decoder->Convert({});
    } catch (const std::exception& error) {
        loaded.error = error.what();
    }
    return loaded;
}

// A story of one picture, a.jpg, with a decoder factory that reads ahead
// and one that does not.
struct OnePictureStory {
    testing::StoryFolder story;
    ScenarioPictureDecoderFactory plain { {}, story.path };
    ScenarioPictureDecoderFactory ahead { {}, story.path };

    OnePictureStory()
    {
        WritePicture(story.path / "data" / "a.jpg", kRed);
        ahead.EnablePrefetch();
    }
};

TEST(PicturePrefetch, ThePictureReadAheadIsTakenAndIsTheOneADecoderMakes)
{
    OnePictureStory s;
    auto& [story, plain, ahead] = s;
    ahead.Prefetch("a.jpg", TextEncoding::Cp932);
    ahead.PageOnScreen();
    ahead.WaitForPrefetch(); // read while the reader looks at the page
    const Loaded taken = Load(ahead, "a.jpg");
    EXPECT_EQ(ahead.PrefetchedPicturesTaken(), 1u);
    const Loaded decoded = Load(plain, "a.jpg");
    ASSERT_EQ(taken.error, "");
    EXPECT_EQ(taken.bitmap.width, decoded.bitmap.width);
    EXPECT_EQ(taken.bitmap.stride, decoded.bitmap.stride);
    EXPECT_EQ(taken.bitmap.pixels, decoded.bitmap.pixels);
    // Taken once: loading it again decodes it.
    Load(ahead, "a.jpg");
    EXPECT_EQ(ahead.PrefetchedPicturesTaken(), 1u);
}

// The worker busy with other work when the page turns: the turn decodes the
// picture itself, at once, and the worker does not decode it afterwards.
TEST(PicturePrefetch, AReadNotStartedIsTakenBackByTheTurn)
{
    OnePictureStory s;
    auto& [story, plain, ahead] = s;
    testing::WorkerGate busy(ReadAheadWorker());
    ahead.Prefetch("a.jpg", TextEncoding::Cp932);
    ahead.PageOnScreen();
    const Loaded turn = Load(ahead, "a.jpg");
    EXPECT_EQ(ahead.PrefetchedPicturesTaken(), 0u);
    ASSERT_EQ(turn.error, "");
    EXPECT_EQ(turn.bitmap.pixels, Load(plain, "a.jpg").bitmap.pixels);
    busy.Open();
    ReadAheadWorker().WaitUntilIdle();
    // Nothing was left to take: the next load decodes by itself too.
    EXPECT_EQ(Load(ahead, "a.jpg").bitmap.pixels, turn.bitmap.pixels);
    EXPECT_EQ(ahead.PrefetchedPicturesTaken(), 0u);
}

// Whenever the prefetch does not hold what the page turn reads, the turn
// decodes (or fails) exactly as it would without it.
struct MissCase {
    const char* name;
    std::function<void(const std::filesystem::path& data)> before; // before the prefetch
    bool start; // whether the prefetch is started
    std::function<void(const std::filesystem::path& data)> after; // after it, before the turn
    std::string loaded_line;
};

class PicturePrefetchMiss : public ::testing::TestWithParam<MissCase> { };

TEST_P(PicturePrefetchMiss, TheTurnReadsTheFileItself)
{
    const MissCase& c = GetParam();
    testing::StoryFolder story;
    const auto data = story.path / "data";
    c.before(data);
    ScenarioPictureDecoderFactory ahead({}, story.path);
    ahead.EnablePrefetch();
    ahead.Prefetch("a.jpg", TextEncoding::Cp932);
    if (c.start) {
        ahead.PageOnScreen();
        ahead.WaitForPrefetch(); // it has read the file as `before` left it
    }
    c.after(data);
    const Loaded turn = Load(ahead, c.loaded_line);
    ScenarioPictureDecoderFactory plain({}, story.path);
    const Loaded expected = Load(plain, c.loaded_line);
    EXPECT_EQ(ahead.PrefetchedPicturesTaken(), 0u);
    EXPECT_EQ(turn.error, expected.error);
    EXPECT_EQ(turn.bitmap.pixels, expected.bitmap.pixels);
}

const auto kRedA = [](const std::filesystem::path& data) { WritePicture(data / "a.jpg", kRed); };
const auto kNothing = [](const std::filesystem::path&) {};

INSTANTIATE_TEST_SUITE_P(Cases, PicturePrefetchMiss,
    ::testing::Values(MissCase { "AskedButNeverStarted", kRedA, false, kNothing, "a.jpg" },
        MissCase { "AnotherPictureLoaded", kRedA, true,
            [](const std::filesystem::path& data) { WritePicture(data / "b.jpg", kBlue); }, "b.jpg" },
        MissCase { "RewrittenAfterwards", kRedA, true,
            [](const std::filesystem::path& data) { WritePicture(data / "a.jpg", kBlue); }, "a.jpg" },
        MissCase { "RemovedAfterwards", kRedA, true,
            [](const std::filesystem::path& data) { std::filesystem::remove(data / "a.jpg"); }, "a.jpg" },
        MissCase { "MissingThenWritten", kNothing, true, kRedA, "a.jpg" },
        MissCase { "BrokenWhenReadAhead",
            [](const std::filesystem::path& data) { std::ofstream(data / "a.jpg") << "no"; }, true, kNothing,
            "a.jpg" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pavo
