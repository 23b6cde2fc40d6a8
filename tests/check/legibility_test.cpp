#include "check/legibility.h"
#include "core/page_layout.h"
#include "support/checked_story.h"

#include <cstring>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pavo {
namespace {

using testing::Key;
using testing::KeysOf;
using testing::Story;
constexpr Finding::Severity W = Finding::Severity::Warning;

constexpr Rgb kWhite { 255, 255, 255 };
constexpr Rgb kBlack { 0, 0, 0 };
constexpr Rgb kYellow { 255, 255, 0 };
constexpr Rgb kBlue { 0, 0, 255 };
constexpr int kLineHeight = 26;

// A picture as the decoder gives it, each pixel the colour `at` says.
Bitmap Picture(int width, int height, const std::function<Rgb(int x, int y)>& at)
{
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.stride = width * 4;
    bitmap.pixels.resize(static_cast<std::size_t>(bitmap.stride) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = at(x, y);
            const std::uint32_t word
                = 0xFF000000u | std::uint32_t { c.red } << 16 | std::uint32_t { c.green } << 8 | c.blue;
            std::memcpy(&bitmap.pixels[static_cast<std::size_t>(y) * bitmap.stride + x * 4u], &word, 4);
        }
    }
    return bitmap;
}

Bitmap Solid(Rgb colour, int width = kPageWidth, int height = kPageHeight)
{
    return Picture(width, height, [colour](int, int) { return colour; });
}

TEST(ContrastRatio, IsWcagsRatio)
{
    EXPECT_DOUBLE_EQ(ContrastRatio(kWhite, kBlack), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(kBlack, kWhite), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(kBlue, kBlue), 1.0);
    EXPECT_NEAR(ContrastRatio(kWhite, kYellow), 1.07, 0.01);
    EXPECT_NEAR(ContrastRatio(kBlue, kBlack), 2.44, 0.01);
    // #777777 on white: 4.48, just under WCAG's 4.5 for small text.
    EXPECT_NEAR(ContrastRatio({ 0x77, 0x77, 0x77 }, kWhite), 4.48, 0.01);
}

TEST(TextBackdrop, WhiteAndBlackPictures)
{
    const TextBackdrop white(Solid(kWhite), kLineHeight);
    const TextBackdrop black(Solid(kBlack), kLineHeight);
    for (int label = 1; label <= 3; ++label) {
        EXPECT_NEAR(white.Contrast(label, 300, kWhite), 1.0, 1e-9);
        EXPECT_NEAR(white.Contrast(label, 300, kBlack), 21.0, 1e-9);
        EXPECT_NEAR(black.Contrast(label, 300, kBlack), 1.0, 1e-9);
        EXPECT_NEAR(black.Contrast(label, 300, kYellow), ContrastRatio(kYellow, kBlack), 1e-9);
    }
    // A line that covers nothing has nothing to stand out from.
    EXPECT_DOUBLE_EQ(white.Contrast(1, 0, kWhite), 21.0);
}

TEST(TextBackdrop, AroundASmallerPictureTheTextIsOnBlack)
{
    // White, 640 x 300: line 1 (from row 260) lies on it, lines 2 and 3 on the
    // black below it.
    const TextBackdrop backdrop(Solid(kWhite, 640, 300), kLineHeight);
    EXPECT_NEAR(backdrop.Contrast(1, 200, kWhite), 1.0, 1e-9);
    EXPECT_NEAR(backdrop.Contrast(2, 200, kWhite), 21.0, 1e-9);
    EXPECT_NEAR(backdrop.Contrast(3, 200, kBlack), 1.0, 1e-9);
    // 100 pixels wide: every line's cells but its first four are on black.
    const TextBackdrop narrow(Solid(kWhite, 100, 480), kLineHeight);
    EXPECT_NEAR(narrow.Contrast(1, 80, kBlack), 21.0, 1e-9);
    EXPECT_NEAR(narrow.Contrast(1, 300, kBlack), 1.0, 1e-9);
}

TEST(TextBackdrop, EachCharacterCellIsJudgedOnWhatLiesUnderIt)
{
    // Black but for a white patch from x = 300 on: a line reaching it reads
    // badly there in white, however well its start reads.
    const TextBackdrop backdrop(
        Picture(640, 480, [](int x, int) { return x >= 300 ? kWhite : kBlack; }), kLineHeight);
    EXPECT_NEAR(backdrop.Contrast(2, 300 - kTextLineLeft, kWhite), 21.0, 1e-9);
    EXPECT_LT(backdrop.Contrast(2, 400, kWhite), 1.5);
    EXPECT_NEAR(backdrop.Contrast(2, 400, kBlack), 1.0, 1e-9);
}

TEST(TextBackdrop, AThinBandAtTheTopOfALineLeavesItLegible)
{
    // Dark blue with a white band across rows 250 to 262: line 1 (rows 260
    // to 285) has it in its top two rows only.
    const TextBackdrop backdrop(Picture(640, 480,
                                    [](int, int y) {
                                        return y >= 250 && y < 262 ? kWhite : Rgb { 30, 42, 70 };
                                    }),
        kLineHeight);
    EXPECT_GT(backdrop.Contrast(1, 400, kYellow), 3.0);
    // Moved down over the middle of the line, it is in the way.
    const TextBackdrop lower(Picture(640, 480,
                                 [](int, int y) {
                                     return y >= 262 && y < 284 ? kWhite : Rgb { 30, 42, 70 };
                                 }),
        kLineHeight);
    EXPECT_LT(lower.Contrast(1, 400, kYellow), 3.0);
}

TEST(TextBackdrop, GreyPicturesAreReadThroughTheirPalette)
{
    Bitmap grey;
    grey.width = 640;
    grey.height = 480;
    grey.stride = 640;
    grey.format = Bitmap::Format::Indexed8;
    grey.palette = { 0xFF000000u, 0xFFFFFFFFu };
    grey.pixels.assign(640 * 480, 1); // all white
    const TextBackdrop backdrop(grey, kLineHeight);
    EXPECT_NEAR(backdrop.Contrast(1, 300, kWhite), 1.0, 1e-9);
    EXPECT_NEAR(backdrop.Contrast(1, 300, kBlack), 21.0, 1e-9);
}

// The check: a warning per page whose text cannot be read on its picture,
// with the ratio and the colour code that would read best.
TEST(StoryCheckLegibility, WhiteTextOnAWhitePicture)
{
    Story story;
    story.Picture("b.jpg", 640, 480, { 255, 255, 255 });
    const CheckReport report = story.Check();
    ASSERT_THAT(KeysOf(report), ::testing::ElementsAre(Key { 9, 2, W, "text-hard-to-read" }));
    EXPECT_EQ(report.findings[0].message,
        "text line 2 is hard to read: white (w) has a contrast ratio of 1.0:1 with picture data\\b.jpg under "
        "it, below the 3.0:1 large text needs; black (bk) would read best (21.0:1)");
    EXPECT_EQ(report.findings[0].name, "data\\b.jpg");
    EXPECT_EQ(report.findings[0].file, story.Data("b.jpg"));
}

TEST(StoryCheckLegibility, BlackTextOnABlackPictureAndEveryPageItShows)
{
    Story story;
    story.pages[0].colour = "bk";
    story.Picture("a.jpg", 640, 480, { 0, 0, 0 });
    story.pages[1].picture = "a.jpg"; // page 2 shows the same picture
    const CheckReport report = story.Check();
    ASSERT_THAT(KeysOf(report),
        ::testing::ElementsAre(Key { 2, 1, W, "text-hard-to-read" }, Key { 9, 2, W, "text-hard-to-read" }))
        << FormatFindings(report);
    EXPECT_THAT(report.findings[0].message, ::testing::HasSubstr("black (bk) has a contrast ratio of 1.0:1"));
    EXPECT_THAT(report.findings[0].message, ::testing::EndsWith("; white (w) would read best (21.0:1)"));
}

TEST(StoryCheckLegibility, OnAMixedPictureOnlyTheLinesOverItsBrightPartAreWarned)
{
    Story story;
    // White above row 300, black below: text line 1 on white, lines 2 and 3
    // on black.
    testing::WriteBytes(story.Data("a.jpg"), testing::RgbPicture(640, 480, [](int, int y) {
        return y < 300 ? testing::Rgb { 255, 255, 255 } : testing::Rgb { 0, 0, 0 };
    }));
    story.pages[0].text2 = "also on page 1";
    const CheckReport report = story.Check();
    ASSERT_THAT(KeysOf(report), ::testing::ElementsAre(Key { 2, 1, W, "text-hard-to-read" }))
        << FormatFindings(report);
    EXPECT_THAT(report.findings[0].message, ::testing::StartsWith("text line 1 is hard to read"));

    // In black, lines 2 and 3 are the hard ones: one warning for the page.
    story.pages[0].colour = "bk";
    story.pages[0].text3 = "and more";
    const CheckReport black = story.Check();
    ASSERT_THAT(KeysOf(black), ::testing::ElementsAre(Key { 3, 1, W, "text-hard-to-read" }))
        << FormatFindings(black);
    EXPECT_THAT(black.findings[0].message,
        ::testing::StartsWith(
            "text lines 2 and 3 are hard to read: black (bk) has a contrast ratio of 1.0:1 and "
            "1.0:1 with picture data\\a.jpg"));
    // No code reads on both halves: line 1 would be as hard in white.
    EXPECT_THAT(black.findings[0].message, ::testing::EndsWith("; white (w) would read best (21.0:1)"));
}

TEST(StoryCheckLegibility, TextBesideASmallPictureIsJudgedOnBlack)
{
    Story story;
    story.pages[0].colour = "bk";
    story.Picture("c.jpg", 320, 240, { 255, 255, 255 }); // white, but not under the text
    const CheckReport report = story.Check();
    // Pages 1 and 2 read well in black on their pictures; page 3's text lies
    // on the black below its picture.
    EXPECT_THAT(KeysOf(report),
        ::testing::ElementsAre(Key { 13, 3, W, "picture-too-small" }, Key { 16, 3, W, "text-hard-to-read" }))
        << FormatFindings(report);
}

TEST(StoryCheckLegibility, NoColourCodeReadsOnEveryPart)
{
    Story story;
    // A line half on white and half on black: each code fails on one half.
    testing::WriteBytes(story.Data("b.jpg"), testing::RgbPicture(640, 480, [](int x, int) {
        return x < 200 ? testing::Rgb { 255, 255, 255 } : testing::Rgb { 0, 0, 0 };
    }));
    story.pages[1].text2 = std::string(40, 'x'); // 400 px
    const CheckReport report = story.Check();
    ASSERT_THAT(KeysOf(report), ::testing::ElementsAre(Key { 9, 2, W, "text-hard-to-read" }));
    EXPECT_THAT(report.findings[0].message,
        ::testing::EndsWith("; no colour code reaches 3.0:1 there, blue (bl) comes nearest (2.4:1)"));
}

} // namespace
} // namespace pavo
