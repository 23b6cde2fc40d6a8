#include "music/frame_source.h"
#include "music/sound_playback.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace pavo {
namespace {

// A mono sound of `frames` frames whose samples count them: frame i is i + 1,
// so a render shows where each pass starts.
class CountingSource final : public FrameSource {
public:
    struct Log {
        int rewinds = 0;
    };

    CountingSource(std::int64_t frames, std::optional<std::int64_t> stated, Log& log, int rate = 1000)
        : frames_(frames)
        , stated_(stated)
        , log_(log)
        , rate_(rate)
    {
    }

    int Rate() const override { return rate_; }
    int Channels() const override { return 1; }
    std::optional<std::int64_t> StatedFrames() const override { return stated_; }
    std::size_t Read(float* out, std::size_t frames) override
    {
        std::size_t done = 0;
        for (; done < frames && at_ < frames_; ++done)
            out[done] = static_cast<float>(++at_);
        return done;
    }
    bool Rewind() override
    {
        ++log_.rewinds;
        at_ = 0;
        return can_rewind;
    }

    bool can_rewind = true;

private:
    std::int64_t frames_;
    std::optional<std::int64_t> stated_;
    Log& log_;
    int rate_;
    std::int64_t at_ = 0;
};

// The samples of rendering `frames` frames.
std::vector<float> Render(SoundPlayback& sound, std::size_t frames)
{
    std::vector<float> out(frames, -1.0f);
    out.resize(sound.Render(out.data(), frames));
    return out;
}

std::vector<float> Counting(int from, int to)
{
    std::vector<float> samples;
    for (int i = from; i <= to; ++i)
        samples.push_back(static_cast<float>(i));
    return samples;
}

class SoundPlaybackTest : public ::testing::Test {
protected:
    // 50 frames at 1 kHz: 50 ms, longer than the shortest pass (10 frames).
    SoundPlayback Make(std::int64_t frames = 50, std::optional<std::int64_t> stated = 50)
    {
        return SoundPlayback(std::make_unique<CountingSource>(frames, stated, log));
    }

    CountingSource::Log log;
};

TEST_F(SoundPlaybackTest, RestsUntilPlayedThenCountsTheFramesItRenders)
{
    SoundPlayback sound = Make();
    EXPECT_EQ(Render(sound, 10).size(), 0u);
    EXPECT_EQ(sound.Position(), 0);
    EXPECT_EQ(sound.Length(), 50);
    sound.Play();
    EXPECT_TRUE(sound.Sounding());
    EXPECT_EQ(Render(sound, 20), Counting(1, 20));
    EXPECT_EQ(sound.Position(), 20);
    EXPECT_EQ(sound.Length(), 50);
}

// While repeating, the next pass follows the last in the same render, and
// the position never reaches the length.
TEST_F(SoundPlaybackTest, RepeatsWithoutAGapAndNeverReachesItsLength)
{
    SoundPlayback sound = Make();
    sound.Play();
    std::vector<float> expected = Counting(1, 50);
    const std::vector<float> again = Counting(1, 30);
    expected.insert(expected.end(), again.begin(), again.end());
    EXPECT_EQ(Render(sound, 80), expected);
    EXPECT_EQ(sound.Position(), 30);
    for (int block = 0; block < 20; ++block) {
        Render(sound, 7);
        ASSERT_LT(sound.Position(), sound.Length());
    }
    EXPECT_TRUE(sound.Sounding());
}

TEST_F(SoundPlaybackTest, WithRepeatOffThePassIsTheLastAndThePositionIsThenTheLength)
{
    SoundPlayback sound = Make();
    sound.Play();
    Render(sound, 30);
    sound.SetRepeat(false);
    EXPECT_EQ(Render(sound, 100), Counting(31, 50));
    EXPECT_FALSE(sound.Sounding());
    EXPECT_EQ(sound.Position(), 50);
    EXPECT_EQ(sound.Length(), 50);
    EXPECT_EQ(Render(sound, 10).size(), 0u);
    EXPECT_EQ(sound.Position(), sound.Length());

    // The loop timer's answer: rewound and played, the sound starts over.
    sound.Rewind();
    EXPECT_EQ(sound.Position(), 0);
    EXPECT_FALSE(sound.Sounding());
    sound.Play();
    EXPECT_EQ(Render(sound, 5), Counting(1, 5));
}

// A sound shorter than the shortest pass (10 ms) is followed by silence up
// to it, as the loop timer's tick would restart it: a rewind every 10 ms.
TEST_F(SoundPlaybackTest, APassShorterThanTheShortestIsPaddedWithSilence)
{
    SoundPlayback sound = Make(3, 3);
    sound.Play();
    const std::vector<float> pass = { 1, 2, 3, 0, 0, 0, 0, 0, 0, 0 };
    std::vector<float> two_passes = pass;
    two_passes.insert(two_passes.end(), pass.begin(), pass.end());
    EXPECT_EQ(Render(sound, 20), two_passes);
    const int rewinds = log.rewinds;
    Render(sound, 1000); // a second at 1 kHz
    EXPECT_EQ(log.rewinds - rewinds, 100);
    EXPECT_LT(sound.Position(), sound.Length());

    // Repeating off in the silence after a pass: the sound is over.
    Render(sound, 5);
    sound.SetRepeat(false);
    EXPECT_EQ(sound.Position(), 3);
    EXPECT_EQ(sound.Length(), 3);
    EXPECT_EQ(Render(sound, 10).size(), 0u);
}

// The length is the header's until a pass has ended, then the frames the
// pass held, whatever the header said.
TEST_F(SoundPlaybackTest, TheLengthIsWhatAPassHeld)
{
    const std::optional<std::int64_t> headers[] = { 1000, 10, std::nullopt };
    for (const std::optional<std::int64_t>& stated : headers) {
        SCOPED_TRACE(stated.value_or(-1));
        SoundPlayback sound = Make(30, stated);
        sound.Play();
        Render(sound, 20);
        EXPECT_EQ(sound.Length(),
            stated ? std::max<std::int64_t>(*stated, 21) : std::numeric_limits<std::int64_t>::max());
        EXPECT_LT(sound.Position(), sound.Length());
        Render(sound, 15);
        EXPECT_EQ(sound.Length(), 30);
        EXPECT_EQ(sound.Position(), 5);
        sound.SetRepeat(false);
        Render(sound, 100);
        EXPECT_EQ(sound.Position(), 30);
        EXPECT_EQ(sound.Length(), 30);
    }
}

TEST_F(SoundPlaybackTest, StopKeepsThePlaceAndPlayGoesOnFromIt)
{
    SoundPlayback sound = Make();
    sound.Play();
    Render(sound, 12);
    sound.Stop();
    EXPECT_FALSE(sound.Sounding());
    EXPECT_EQ(Render(sound, 10).size(), 0u);
    EXPECT_EQ(sound.Position(), 12);
    sound.Play();
    EXPECT_EQ(Render(sound, 3), Counting(13, 15));

    sound.Rewind(); // while playing: on from the start
    EXPECT_TRUE(sound.Sounding());
    EXPECT_EQ(sound.Position(), 0);
    EXPECT_EQ(Render(sound, 2), Counting(1, 2));
}

TEST_F(SoundPlaybackTest, AfterItsEndStopRestsAtTheStartAndPlayStartsOver)
{
    SoundPlayback sound = Make();
    sound.SetRepeat(false);
    sound.Play();
    Render(sound, 60);
    ASSERT_EQ(sound.Position(), sound.Length());
    sound.Play(); // nothing is left to play from where it was
    EXPECT_EQ(Render(sound, 2), Counting(1, 2));
    Render(sound, 60);
    sound.Stop();
    EXPECT_EQ(sound.Position(), 0);
    EXPECT_FALSE(sound.Sounding());
}

TEST_F(SoundPlaybackTest, ASourceThatCannotGoBackIsOverAtItsEnd)
{
    auto source = std::make_unique<CountingSource>(20, 20, log);
    source->can_rewind = false;
    SoundPlayback sound(std::move(source));
    sound.Play();
    EXPECT_EQ(Render(sound, 50), Counting(1, 20));
    EXPECT_FALSE(sound.Sounding());
    EXPECT_EQ(sound.Position(), sound.Length());
}

// A sound without samples: its position is its length, 0, and nothing plays
// or rewinds, so the loop timer's rewinds cost nothing.
TEST_F(SoundPlaybackTest, ASoundWithoutSamplesIsAlwaysAtItsEnd)
{
    SoundPlayback sound(nullptr);
    EXPECT_FALSE(sound.HasSamples());
    for (int tick = 0; tick < 3; ++tick) {
        sound.Play();
        EXPECT_FALSE(sound.Sounding());
        EXPECT_EQ(Render(sound, 10).size(), 0u);
        EXPECT_EQ(sound.Position(), 0);
        EXPECT_EQ(sound.Length(), 0);
        sound.Rewind();
    }
}

} // namespace
} // namespace pavo
