// Pictures as the decoder the stories were made for showed them: every kind
// of JPEG file a story may hold decodes to the very pixels that libjpeg's own
// `djpeg -dct float` writes for it (with -colors 236 where the player
// quantizes: greyscale pictures).

#include "picture/jpeg_file.h"
#include "picture/jpeg_picture.h"
#include "support/jpeg_writer.h"
#include "support/story_folder.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace pavo {
namespace {

using testing::Bytes;
using testing::CompressOptions;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // three bytes a pixel, row after row
};

struct PipeCloser {
    void operator()(std::FILE* pipe) const { pclose(pipe); }
};

// djpeg's PPM or PGM of `file`, as RGB; empty when djpeg fails.
Image Djpeg(const std::filesystem::path& file, bool quantized)
{
    const std::string command = std::string("djpeg -dct float ") + (quantized ? "-colors 236 " : "")
        + "-pnm '" + file.string() + "' 2>/dev/null";
    std::unique_ptr<std::FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
    Image image;
    char kind[3] = {};
    int maximum = 0;
    if (!pipe || std::fscanf(pipe.get(), "%2s %d %d %d", kind, &image.width, &image.height, &maximum) != 4
        || std::fgetc(pipe.get()) == EOF) {
        return {};
    }
    const int channels = std::strcmp(kind, "P6") == 0 ? 3 : 1;
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(image.width) * image.height * channels);
    if (std::fread(samples.data(), 1, samples.size(), pipe.get()) != samples.size()) {
        return {};
    }
    for (std::size_t i = 0; i < samples.size(); i += static_cast<std::size_t>(channels)) {
        for (int c = 0; c < 3; ++c) {
            image.rgb.push_back(samples[i + (channels == 3 ? static_cast<std::size_t>(c) : 0)]);
        }
    }
    return image;
}

// The player's decode of the whole picture, as RGB.
Image Player(const std::filesystem::path& file)
{
    JpegPicture picture;
    picture.Load(JpegFile(file, file.filename().string()));
    const Bitmap bitmap = picture.Convert();
    Image image { bitmap.width, bitmap.height, {} };
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            std::uint32_t pixel = 0;
            const std::uint8_t* at = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.stride;
            if (bitmap.format == Bitmap::Format::Indexed8) {
                pixel = bitmap.palette[at[x]];
            } else {
                std::memcpy(&pixel, at + static_cast<std::size_t>(x) * 4, sizeof pixel);
            }
            image.rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
            image.rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
            image.rgb.push_back(static_cast<std::uint8_t>(pixel));
        }
    }
    return image;
}

// A picture with detail everywhere, so that any difference in the inverse
// DCT, the upsampling, the colour conversion or the dither shows.
testing::Rgb Scene(int x, int y)
{
    const unsigned noise = (static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u) & 63;
    return { (x * 255 / 95 + static_cast<int>(noise)) % 256, (y * 255 / 71) % 256,
        (255 - x * 2 + static_cast<int>(noise)) & 255 };
}

Bytes ScenePicture(const CompressOptions& options = {})
{
    return testing::RgbPicture(96, 72, Scene, options);
}

Bytes SceneOfComponents(int components, J_COLOR_SPACE space, const CompressOptions& options = {})
{
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 96; ++x) {
            const testing::Rgb c = Scene(x, y);
            const int values[4] = { c.r, c.g, c.b, (c.r + c.b) / 2 };
            samples.insert(samples.end(), values, values + components);
        }
    }
    return testing::Compress(96, 72, components, space, samples, options);
}

CompressOptions With(const std::function<void(CompressOptions&)>& set)
{
    CompressOptions options;
    set(options);
    return options;
}

// `jpeg` with a segment `marker` holding `payload` right after its
// start-of-image marker.
Bytes WithSegment(Bytes jpeg, std::uint8_t marker, const std::string& payload)
{
    const std::size_t length = payload.size() + 2;
    Bytes segment { 0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length) };
    segment.insert(segment.end(), payload.begin(), payload.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

struct ReferenceCase {
    const char* name;
    std::function<Bytes()> make;
    bool quantized; // the player gives a palette of 236 colours
};

class DjpegReference : public ::testing::TestWithParam<ReferenceCase> { };

TEST_P(DjpegReference, ThePlayerShowsWhatDjpegWrites)
{
    testing::StoryFolder folder;
    const std::filesystem::path file = folder.path / "picture.jpg";
    testing::WriteBytes(file, GetParam().make());
    const Image expected = Djpeg(file, GetParam().quantized);
    if (expected.rgb.empty()) {
        GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed or failed";
    }
    const Image shown = Player(file);
    ASSERT_EQ(shown.width, expected.width);
    ASSERT_EQ(shown.height, expected.height);
    for (std::size_t i = 0; i < expected.rgb.size(); ++i) {
        const std::size_t pixel = i / 3;
        ASSERT_EQ(shown.rgb[i], expected.rgb[i]) << "at " << pixel % static_cast<std::size_t>(expected.width)
                                                 << ", " << pixel / static_cast<std::size_t>(expected.width);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DjpegReference,
    ::testing::Values(ReferenceCase { "baseline_420", [] { return ScenePicture(); }, false },
        ReferenceCase {
            "progressive", [] { return ScenePicture(With([](auto& o) { o.progressive = true; })); }, false },
        ReferenceCase { "greyscale", [] { return SceneOfComponents(1, JCS_GRAYSCALE); }, true },
        ReferenceCase { "adobe_cmyk", [] { return SceneOfComponents(4, JCS_CMYK); }, false },
        ReferenceCase { "adobe_ycck",
            [] { return SceneOfComponents(4, JCS_CMYK, With([](auto& o) { o.file_space = JCS_YCCK; })); },
            false },
        ReferenceCase { "restart_markers",
            [] { return ScenePicture(With([](auto& o) { o.restart_rows = 1; })); }, false },
        ReferenceCase { "sampling_411",
            [] {
                return ScenePicture(With([](auto& o) {
                    o.luma_h_samp = 4;
                    o.luma_v_samp = 1;
                }));
            },
            false },
        ReferenceCase { "sampling_422",
            [] {
                return ScenePicture(With([](auto& o) {
                    o.luma_h_samp = 2;
                    o.luma_v_samp = 1;
                }));
            },
            false },
        ReferenceCase { "sampling_440",
            [] {
                return ScenePicture(With([](auto& o) {
                    o.luma_h_samp = 1;
                    o.luma_v_samp = 2;
                }));
            },
            false },
        ReferenceCase { "exif_and_icc_segments",
            [] {
                return WithSegment(WithSegment(ScenePicture(), 0xE2,
                                       std::string("ICC_PROFILE\0\1\1", 14) + std::string(500, 'p')),
                    0xE1, std::string("Exif\0\0", 6) + std::string(300, 'e'));
            },
            false },
        ReferenceCase { "data_after_the_end_marker",
            [] {
                Bytes jpeg = ScenePicture();
                const Bytes other = testing::SolidPicture(16, 16, { 0, 255, 0 });
                jpeg.insert(jpeg.end(), other.begin(), other.end());
                jpeg.insert(jpeg.end(), 10000, 0x5A);
                return jpeg;
            },
            false },
        ReferenceCase { "stops_early",
            [] {
                Bytes jpeg = ScenePicture();
                jpeg.resize(jpeg.size() * 3 / 5);
                return jpeg;
            },
            false },
        ReferenceCase { "progressive_stops_early",
            [] {
                Bytes jpeg = ScenePicture(With([](auto& o) { o.progressive = true; }));
                jpeg.resize(jpeg.size() * 3 / 5);
                return jpeg;
            },
            false }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pavo
