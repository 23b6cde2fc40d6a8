#include "picture/smooth_enlarge.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace pavo {
namespace {

// Xrgb32 pixels in memory, rows padded by `padding` bytes.
struct Picture {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> bytes;

    Picture(int w, int h, int padding = 0, std::uint8_t fill = 0)
        : width(w)
        , height(h)
        , stride(w * 4 + padding)
        , bytes(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), fill)
    {
    }
    std::uint32_t At(int x, int y) const
    {
        std::uint32_t word = 0;
        std::memcpy(&word, &bytes[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4], 4);
        return word;
    }
    void Set(int x, int y, std::uint32_t word)
    {
        std::memcpy(&bytes[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4], &word, 4);
    }
    XrgbPixels View() const { return { bytes.data(), width, height, stride }; }
    XrgbCanvas Canvas() { return { bytes.data(), width, height, stride }; }
};

constexpr std::uint32_t Grey(unsigned level)
{
    return 0xFF000000u | level << 16 | level << 8 | level;
}

Picture Noise(int width, int height, unsigned seed, int padding = 8)
{
    Picture picture(width, height, padding);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.Set(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
        }
    }
    return picture;
}

Picture Enlarge(const Picture& source, int width, int height, VectorUnit unit = VectorUnit::Best)
{
    // The padding after each row is marked: nothing may write there.
    Picture target(width, height, 12, 0xA5);
    EnlargeSmoothly(source.View(), target.Canvas(), unit);
    return target;
}

// The ramp across two pixels, black and white, enlarged to four: each target
// centre at a quarter or three quarters between the source centres, the ends
// held at the edges.
TEST(SmoothEnlarge, BlendsTheNearestSourceCentresByDistance)
{
    Picture across(2, 1);
    across.Set(0, 0, Grey(0));
    across.Set(1, 0, Grey(255));
    const Picture wide = Enlarge(across, 4, 3);
    Picture down(1, 2);
    down.Set(0, 0, Grey(0));
    down.Set(0, 1, Grey(255));
    const Picture tall = Enlarge(down, 3, 4);
    const unsigned expected[] = { 0, 64, 191, 255 };
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(wide.At(i, j), Grey(expected[i])) << i << ", " << j;
            EXPECT_EQ(tall.At(j, i), Grey(expected[i])) << j << ", " << i;
        }
    }
}

TEST(SmoothEnlarge, KeepsAnEvenColourAndTheCornersExactly)
{
    Picture even(7, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            even.Set(x, y, 0xFF336699u);
        }
    }
    const Picture large = Enlarge(even, 31, 23);
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 31; ++x) {
            ASSERT_EQ(large.At(x, y), 0xFF336699u) << x << ", " << y;
        }
    }
    const Picture noise = Noise(9, 6, 1);
    const Picture noise_large = Enlarge(noise, 40, 27);
    EXPECT_EQ(noise_large.At(0, 0), noise.At(0, 0));
    EXPECT_EQ(noise_large.At(39, 0), noise.At(8, 0));
    EXPECT_EQ(noise_large.At(0, 26), noise.At(0, 5));
    EXPECT_EQ(noise_large.At(39, 26), noise.At(8, 5));
}

// A sharp edge becomes a ramp a few pixels wide, not a step: the picture is
// smooth, not blocky, and every value lies between the two sides.
TEST(SmoothEnlarge, TurnsAnEdgeIntoARamp)
{
    Picture halves(16, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 16; ++x) {
            halves.Set(x, y, x < 8 ? 0xFFFF0000u : 0xFF0000FFu);
        }
    }
    const Picture large = Enlarge(halves, 64, 8);
    int mixed = 0;
    for (int x = 0; x < 64; ++x) {
        const std::uint32_t pixel = large.At(x, 4);
        const unsigned red = (pixel >> 16) & 0xFF;
        const unsigned blue = pixel & 0xFF;
        EXPECT_EQ(red + blue, 255u) << x;
        EXPECT_EQ((pixel >> 8) & 0xFF, 0u) << x;
        if (x > 0) {
            EXPECT_LE(red, (large.At(x - 1, 4) >> 16) & 0xFF) << x;
        }
        mixed += red > 0 && blue > 0 ? 1 : 0;
    }
    EXPECT_GE(mixed, 3);
    EXPECT_LE(mixed, 5);
}

struct SizeCase {
    int width, height, target_width, target_height;
};

class SmoothEnlargeSizes : public ::testing::TestWithParam<SizeCase> { };

// The vector code and the portable code give the same bytes for every size:
// narrow sources, enlargements close to 1, widths that are no multiple of 8.
// Each target pixel is opaque and the bytes after each row are left alone.
TEST_P(SmoothEnlargeSizes, GiveTheSamePixelsWithOrWithoutTheVectorUnit)
{
    const SizeCase size = GetParam();
    // Odd widths without padding: the last row ends where the memory does.
    const Picture source = Noise(
        size.width, size.height, static_cast<unsigned>(size.target_width), size.width % 2 == 0 ? 8 : 0);
    const Picture best = Enlarge(source, size.target_width, size.target_height);
    const Picture portable = Enlarge(source, size.target_width, size.target_height, VectorUnit::None);
    for (int y = 0; y < size.target_height; ++y) {
        for (int x = 0; x < size.target_width; ++x) {
            ASSERT_EQ(best.At(x, y), portable.At(x, y)) << x << ", " << y;
            ASSERT_EQ(best.At(x, y) >> 24, 0xFFu) << x << ", " << y;
        }
        const auto row_end = best.bytes.begin() + static_cast<std::ptrdiff_t>(y) * best.stride;
        ASSERT_TRUE(std::all_of(
            row_end + size.target_width * 4, row_end + best.stride, [](std::uint8_t b) { return b == 0xA5; }))
            << "row " << y;
    }
    if (!HasEnlargingVectorUnit()) {
        GTEST_SKIP() << "no vector unit here: the portable code ran twice";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SmoothEnlargeSizes,
    ::testing::Values(SizeCase { 640, 480, 1414, 1061 }, SizeCase { 640, 480, 1280, 960 },
        SizeCase { 64, 48, 71, 53 }, SizeCase { 37, 11, 37, 11 }, SizeCase { 37, 11, 38, 12 },
        SizeCase { 7, 5, 50, 33 }, SizeCase { 8, 3, 9, 3 }, SizeCase { 1, 1, 17, 9 },
        SizeCase { 100, 1, 333, 2 }, SizeCase { 13, 40, 95, 200 }),
    [](const auto& info) {
        const SizeCase& s = info.param;
        return std::to_string(s.width) + "x" + std::to_string(s.height) + "_to_"
            + std::to_string(s.target_width) + "x" + std::to_string(s.target_height);
    });

} // namespace
} // namespace pavo
