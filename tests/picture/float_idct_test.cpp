#include "picture/float_idct.h"
#include "support/jpeg_writer.h"
#include "support/plain_jpeg_decode.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace pavo {
namespace {

using testing::Bytes;
using testing::Compress;
using testing::CompressOptions;

bool ProcessorHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

struct Decoded {
    std::vector<std::uint8_t> samples; // the output components, row by row
    bool eight_wide = false;
};

// libjpeg's plain decode of `jpeg` with `method`, in the file's own
// components (no colour conversion, so the inverse DCT's bytes show as they
// are), with or without the eight-wide inverse DCT.
Decoded Decode(const Bytes& jpeg, bool eight_wide, J_DCT_METHOD method = JDCT_FLOAT)
{
    Decoded decoded;
    decoded.samples = testing::PlainJpegDecode(
        jpeg,
        [method](jpeg_decompress_struct& cinfo) {
            cinfo.dct_method = method;
            cinfo.out_color_space = cinfo.jpeg_color_space;
        },
        [&](jpeg_decompress_struct& cinfo) {
            if (eight_wide) {
                decoded.eight_wide = UseEightWideFloatIdct(cinfo);
            }
        }).samples;
    return decoded;
}

Bytes Noise(int width, int height, int components, J_COLOR_SPACE space, const CompressOptions& options)
{
    std::mt19937 random(static_cast<unsigned>(width * 31 + components));
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * height * components);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Smooth areas beside sharp noise: blocks with few and with many coefficients.
        const std::size_t x = (i / components) % static_cast<std::size_t>(width);
        samples[i] = static_cast<std::uint8_t>(x < static_cast<std::size_t>(width) / 2 ? x * 2 : random());
    }
    return Compress(width, height, components, space, samples, options);
}

CompressOptions Quality(int quality, bool progressive = false)
{
    CompressOptions options;
    options.quality = quality;
    options.progressive = progressive;
    return options;
}

struct PictureCase {
    const char* name;
    std::function<Bytes()> make;
};

class EightWideFloatIdct : public ::testing::TestWithParam<PictureCase> { };

// Every byte is the library's own: for ordinary pictures, for the finest
// quantization and for the coarsest (whose large coefficients overshoot the
// sample range and are clipped), for every kind of component.
TEST_P(EightWideFloatIdct, GivesTheLibrarysOwnBytes)
{
    const Bytes jpeg = GetParam().make();
    const Decoded library = Decode(jpeg, false);
    const Decoded eight_wide = Decode(jpeg, true);
    EXPECT_EQ(eight_wide.eight_wide, ProcessorHasAvx2());
    ASSERT_EQ(eight_wide.samples.size(), library.samples.size());
    EXPECT_TRUE(eight_wide.samples == library.samples);
}

INSTANTIATE_TEST_SUITE_P(Cases, EightWideFloatIdct,
    ::testing::Values(PictureCase { "colour", [] { return Noise(96, 64, 3, JCS_RGB, Quality(90)); } },
        PictureCase { "finest", [] { return Noise(96, 64, 3, JCS_RGB, Quality(100)); } },
        PictureCase { "coarsest", [] { return Noise(96, 64, 3, JCS_RGB, Quality(1)); } },
        PictureCase { "progressive", [] { return Noise(96, 64, 3, JCS_RGB, Quality(75, true)); } },
        PictureCase { "grey", [] { return Noise(96, 64, 1, JCS_GRAYSCALE, Quality(50)); } },
        PictureCase { "cmyk", [] { return Noise(96, 64, 4, JCS_CMYK, Quality(85)); } }),
    [](const auto& info) { return info.param.name; });

// The integer methods are the library's alone.
TEST(EightWideFloatIdct, LeavesTheOtherMethodsAlone)
{
    const Bytes jpeg = Noise(32, 16, 3, JCS_RGB, Quality(90));
    for (J_DCT_METHOD method : { JDCT_ISLOW, JDCT_IFAST }) {
        EXPECT_FALSE(Decode(jpeg, true, method).eight_wide);
    }
}

} // namespace
} // namespace pavo
