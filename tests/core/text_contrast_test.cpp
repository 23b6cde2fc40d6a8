#include "core/text_contrast.h"
#include "core/wheel_notches.h"

#include <gtest/gtest.h>

namespace pavo {
namespace {

constexpr Rgb kBlack { 0, 0, 0 };
constexpr Rgb kWhite { 255, 255, 255 };

TEST(TextContrast, RatiosAsWcagGivesThem)
{
    EXPECT_NEAR(ContrastRatio(kBlack, kWhite), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(kWhite, kBlack), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(kWhite, kWhite), 1.0, 1e-9);
    EXPECT_NEAR(ContrastRatio({ 0, 0, 255 }, kWhite), 8.59, 0.01);
    EXPECT_NEAR(ContrastRatio({ 255, 255, 0 }, kBlack), 19.56, 0.01);
    EXPECT_NEAR(ContrastRatio({ 118, 118, 118 }, kWhite), 4.54, 0.01); // the grey of 4.5:1
    EXPECT_NEAR(RelativeLuminance({ 255, 0, 0 }), 0.2126, 1e-4);
}

TEST(TextContrast, BlendMixesChannelByChannel)
{
    EXPECT_EQ(Blend(kBlack, kWhite, 0.8), (Rgb { 51, 51, 51 }));
    EXPECT_EQ(Blend(kWhite, kBlack, 0.8), (Rgb { 204, 204, 204 }));
    EXPECT_EQ(Blend({ 255, 0, 100 }, { 0, 255, 100 }, 0.5), (Rgb { 128, 128, 100 }));
}

// Each of the story's colours, outlined or on the band, over a white and a
// black picture (and over the colour's own picture, the worst case).
class StoryColour : public ::testing::TestWithParam<Rgb> { };
constexpr const char* kColourNames[] = { "white", "blue", "yellow", "black" };

TEST_P(StoryColour, OutlineAndBandReachFourAndAHalfToOneOnAnyPicture)
{
    const Rgb text = GetParam();
    const Rgb opposite = OppositeOf(text);
    EXPECT_TRUE(opposite == kBlack || opposite == kWhite);
    EXPECT_GE(ContrastRatio(text, opposite), 4.5);
    for (const Rgb picture : { kBlack, kWhite, text }) {
        const Rgb band = Blend(opposite, picture, kBandOpacity);
        EXPECT_GE(ContrastRatio(text, band), 4.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, StoryColour,
    ::testing::Values(Rgb { 255, 255, 255 }, Rgb { 0, 0, 255 }, Rgb { 255, 255, 0 }, Rgb { 0, 0, 0 }),
    [](const auto& info) { return kColourNames[info.index]; });

TEST(TextContrast, TheOppositeFollowsTheTextsBrightness)
{
    EXPECT_EQ(OppositeOf(kWhite), kBlack);
    EXPECT_EQ(OppositeOf({ 255, 255, 0 }), kBlack);
    EXPECT_EQ(OppositeOf({ 0, 0, 255 }), kWhite);
    EXPECT_EQ(OppositeOf(kBlack), kWhite);
}

TEST(WheelNotches, WholeNotchesOnlyAndAFreshStartTheOtherWay)
{
    WheelNotches wheel;
    EXPECT_EQ(wheel.Add(-120), -1);
    EXPECT_EQ(wheel.Add(-360), -3);
    EXPECT_EQ(wheel.Add(40), 0); // a touchpad's parts add up
    EXPECT_EQ(wheel.Add(40), 0);
    EXPECT_EQ(wheel.Add(50), 1);
    EXPECT_EQ(wheel.Add(100), 0); // 10 left over from before, then 100
    EXPECT_EQ(wheel.Add(-100), 0); // the other way: the part forgotten
    EXPECT_EQ(wheel.Add(-20), -1);
    EXPECT_EQ(wheel.Add(-60), 0);
    wheel.Forget();
    EXPECT_EQ(wheel.Add(-60), 0);
    EXPECT_EQ(wheel.Add(0), 0);
}

} // namespace
} // namespace pavo
