#include "core/cp932.h"
#include "core/program_errors.h"
#include "core/story_files.h"
#include "picture/jpeg_picture.h"
#include "picture/scenario_picture_decoder.h"
#include "support/jpeg_writer.h"
#include "support/plain_jpeg_decode.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

// Every picture is made here with libjpeg's compressor; no fixture files.

namespace {

using pavo::Bitmap;
using pavo::JpegError;
using pavo::JpegPicture;
using Bytes = std::vector<std::uint8_t>;
using pavo::testing::Compress;
using pavo::testing::CompressOptions;
using pavo::testing::Rgb;
using pavo::testing::RgbPicture;

const Rgb kRed { 255, 0, 0 };
const Rgb kBlue { 0, 0, 255 };

// Red left half, blue right half.
Bytes RedBluePicture(int width, int height, const CompressOptions& options = {})
{
    // The half is rounded down: at width 63 columns 0 to 30 are red and 31 to 62 blue, and at
    // width 1 the whole picture is blue.
    return RgbPicture(
        width, height, [width](int x, int) { return x < width / 2 ? kRed : kBlue; }, options);
}

// Four vertical bands of grey levels 0, 85, 170 and 255.
const int kGreyLevels[4] = { 0, 85, 170, 255 };

Bytes GreyBandsPicture(int width, int height)
{
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division picks the band, so bands differ by a pixel when the width is no
            // multiple of four: at width 65 they are columns 0-16, 17-32, 33-48 and 49-64.
            samples.push_back(static_cast<std::uint8_t>(kGreyLevels[x * 4 / width]));
        }
    }
    return Compress(width, height, 1, JCS_GRAYSCALE, samples);
}

// A busy picture (large scan data), for truncation and corruption tests.
Bytes NoisyPicture(int width, int height)
{
    // The fixed seed makes each call with the same size give the same picture, so a failure can be
    // repeated.
    std::mt19937 random(12345);
    return RgbPicture(width, height, [&random](int x, int y) {
        const int noise = static_cast<int>(random() % 64);
        // The same noise goes into all three channels, and the mask wraps values past 255 back to
        // 0, which adds sharp jumps to the gradients.
        return Rgb { (x * 3 + noise) & 255, (y * 5 + noise) & 255, (x + y + noise) & 255 };
    });
}

// The offset of marker 0xFF `code` in a JPEG written by libjpeg (its headers
// hold no 0xFF bytes before the scan data), or npos.
std::size_t FindMarkerFrom(const Bytes& jpeg, std::uint8_t code, std::size_t from)
{
    // The test on i + 1 keeps the two-byte look inside the vector, also when it is empty. A marker
    // at `from` itself counts, so a caller looking for the next one must start beyond the last.
    for (std::size_t i = from; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code) {
            return i;
        }
    }
    return std::string::npos;
}

std::size_t FindMarker(const Bytes& jpeg, std::uint8_t code)
{
    return FindMarkerFrom(jpeg, code, 0);
}

std::size_t FindFrameHeader(const Bytes& jpeg)
{
    // SOF codes for baseline, extended sequential, progressive, arithmetic sequential and
    // arithmetic progressive. The first code in this list that occurs wins, not the earliest
    // offset, which is enough because a picture here has one frame header.
    for (std::uint8_t code : { 0xC0, 0xC1, 0xC2, 0xC9, 0xCA }) {
        const std::size_t at = FindMarker(jpeg, code);
        if (at != std::string::npos) {
            return at;
        }
    }
    return std::string::npos;
}

// Sets the frame header's declared size. Layout after the marker: length (2),
// precision (1), height (2), width (2).
void PatchDimensions(Bytes& jpeg, int width, int height)
{
    const std::size_t sof = FindFrameHeader(jpeg);
    // A fatal assertion needs a function returning void, and it leaves only this helper: the
    // calling test runs on.
    ASSERT_NE(sof, std::string::npos);
    // JPEG stores numbers high byte first, and the height comes before the width. A height of 5000
    // (0x1388) becomes 0x13 at offset 5 and 0x88 at offset 6, counted from the marker's 0xFF.
    jpeg[sof + 5] = static_cast<std::uint8_t>(height >> 8);
    jpeg[sof + 6] = static_cast<std::uint8_t>(height & 0xFF);
    jpeg[sof + 7] = static_cast<std::uint8_t>(width >> 8);
    jpeg[sof + 8] = static_cast<std::uint8_t>(width & 0xFF);
}

Rgb PixelAt(const Bitmap& bitmap, int x, int y)
{
    const std::size_t row = static_cast<std::size_t>(y) * bitmap.stride;
    if (bitmap.format == Bitmap::Format::Xrgb32) {
        std::uint32_t pixel = 0;
        // The pixel is a 32-bit word in the machine's byte order; memcpy reads it without asking
        // for an aligned address or breaking aliasing rules.
        std::memcpy(&pixel, bitmap.pixels.data() + row + static_cast<std::size_t>(x) * 4, sizeof pixel);
        EXPECT_EQ(pixel >> 24, 0xFFu) << "at " << x << ", " << y;
        return Rgb { static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF) };
    }
    const std::uint8_t index = bitmap.pixels[row + static_cast<std::size_t>(x)];
    EXPECT_LT(index, bitmap.palette.size());
    // EXPECT_LT does not stop the function, so the index is tested again before the palette is
    // read. The colour returned is so far out of range that Near fails for every tolerance used
    // here.
    if (index >= bitmap.palette.size()) {
        return Rgb { -1000, -1000, -1000 };
    }
    const std::uint32_t entry = bitmap.palette[index];
    return Rgb { static_cast<int>((entry >> 16) & 0xFF), static_cast<int>((entry >> 8) & 0xFF),
        static_cast<int>(entry & 0xFF) };
}

::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance)
{
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance
        && std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
        << "got (" << actual.r << ", " << actual.g << ", " << actual.b << "), expected (" << expected.r
        << ", " << expected.g << ", " << expected.b << ") within " << tolerance;
}

void ExpectWellFormed(const Bitmap& bitmap, int width, int height)
{
    EXPECT_EQ(bitmap.width, width);
    EXPECT_EQ(bitmap.height, height);
    // This and the two checks on the stride below allow just one value, the row's bytes rounded up
    // to a multiple of four: 63 one-byte pixels give 64, and 63 four-byte pixels give 252.
    EXPECT_EQ(bitmap.stride % 4, 0);
    const int pixel_bytes = pavo::BytesPerPixel(bitmap.format);
    EXPECT_GE(bitmap.stride, width * pixel_bytes);
    EXPECT_LT(bitmap.stride, width * pixel_bytes + 4);
    EXPECT_EQ(bitmap.pixels.size(), static_cast<std::size_t>(bitmap.stride) * height);
    if (bitmap.format == Bitmap::Format::Indexed8) {
        EXPECT_GT(bitmap.palette.size(), 0u);
        EXPECT_LE(bitmap.palette.size(), 236u);
        for (std::uint32_t entry : bitmap.palette) {
            // The top byte of a palette entry is 0xFF, as in an Xrgb32 pixel.
            EXPECT_EQ(entry >> 24, 0xFFu);
        }
    } else {
        EXPECT_TRUE(bitmap.palette.empty());
    }
}

// Each red-blue picture check: the halves' colours, away from the edge.
void ExpectRedBlue(const Bitmap& bitmap, int tolerance)
{
    const int w = bitmap.width;
    const int h = bitmap.height;
    // Compression and halved chroma smear the edge between the colours, so the inner samples keep
    // 6 pixels away from it: at width 63 the columns read are 2, 25, 37 and 61. The picture must
    // be at least 12 wide and 2 high, or these coordinates turn negative.
    for (int y : { 1, h / 2, h - 2 }) {
        EXPECT_TRUE(Near(PixelAt(bitmap, 2, y), kRed, tolerance)) << "y " << y;
        EXPECT_TRUE(Near(PixelAt(bitmap, w / 2 - 6, y), kRed, tolerance)) << "y " << y;
        EXPECT_TRUE(Near(PixelAt(bitmap, w / 2 + 6, y), kBlue, tolerance)) << "y " << y;
        EXPECT_TRUE(Near(PixelAt(bitmap, w - 2, y), kBlue, tolerance)) << "y " << y;
    }
}

// The code of the JpegError that `action` throws, or -1 if it throws none.
int JpegErrorCode(const std::function<void()>& action)
{
    try {
        action();
    } catch (const JpegError& error) {
        return error.code();
    }
    return -1;
}

int LoadErrorCode(const Bytes& bytes)
{
    return JpegErrorCode([&bytes] {
        JpegPicture picture;
        picture.Load(bytes);
    });
}

int ConvertErrorCode(const Bytes& bytes, bool quantize_all = false)
{
    JpegPicture picture;
    // Load stands outside the guarded action: if it throws, the exception reaches the test instead
    // of passing for an error of Convert.
    picture.Load(bytes);
    JpegPicture::ConvertOptions options;
    options.quantize_all = quantize_all;
    return JpegErrorCode([&] { (void)picture.Convert(options); });
}

Bitmap Decode(const Bytes& bytes, bool quantize_all = false)
{
    JpegPicture picture;
    picture.Load(bytes);
    JpegPicture::ConvertOptions options;
    options.quantize_all = quantize_all;
    return picture.Convert(options);
}

} // namespace

TEST(JpegPicture, ColourPictureDecodesToXrgb32)
{
    JpegPicture picture;
    picture.Load(RedBluePicture(63, 40));
    EXPECT_EQ(picture.width(), 63);
    EXPECT_EQ(picture.height(), 40);

    const Bitmap bitmap = picture.Convert();
    EXPECT_EQ(bitmap.format, Bitmap::Format::Xrgb32);
    ExpectWellFormed(bitmap, 63, 40);
    // Four-byte pixels make each row a multiple of four by themselves, so even an odd width has no
    // padding.
    EXPECT_EQ(bitmap.stride, 63 * 4);
    ExpectRedBlue(bitmap, 24);
}

TEST(JpegPicture, StrideIsAMultipleOfFourForEveryWidth)
{
    // Widths 1 to 9 meet every remainder modulo four at least twice and go one pixel past an
    // 8-pixel block. For one-byte pixels width 5 gives a stride of 8, and width 9 gives 12.
    for (int width = 1; width <= 9; ++width) {
        const Bitmap rgb = Decode(RedBluePicture(width, 3));
        ExpectWellFormed(rgb, width, 3);
        const Bitmap indexed = Decode(RedBluePicture(width, 3), true);
        ExpectWellFormed(indexed, width, 3);
        EXPECT_EQ(indexed.stride, (width + 3) / 4 * 4);
    }
}

TEST(JpegPicture, PaddingBytesAreZero)
{
    const Bitmap bitmap = Decode(RedBluePicture(63, 16), true);
    for (int y = 0; y < bitmap.height; ++y) {
        // Sixty-three one-byte pixels fill a stride of 64 but for the last byte, so this loop
        // looks at one padding byte in each row.
        for (int i = 63; i < bitmap.stride; ++i) {
            EXPECT_EQ(bitmap.pixels[static_cast<std::size_t>(y) * bitmap.stride + i], 0);
        }
    }
}

TEST(JpegPicture, GreyscaleIsQuantizedToIndexed8WithTheRightGreys)
{
    JpegPicture picture;
    picture.Load(GreyBandsPicture(65, 20));
    EXPECT_EQ(picture.width(), 65);

    const Bitmap bitmap = picture.Convert();
    EXPECT_EQ(bitmap.format, Bitmap::Format::Indexed8);
    ExpectWellFormed(bitmap, 65, 20);
    EXPECT_EQ(bitmap.stride, 68);
    // Equal red, green and blue in every entry: quantizing grey must not bring in a tint.
    for (std::uint32_t entry : bitmap.palette) {
        EXPECT_EQ((entry >> 16) & 0xFF, entry & 0xFF);
        EXPECT_EQ((entry >> 8) & 0xFF, entry & 0xFF);
    }
    for (int band = 0; band < 4; ++band) {
        // The columns are 8, 24, 40 and 56, each well inside its band, so blur at the band edges
        // stays out of the comparison.
        const int x = band * 65 / 4 + 8;
        const int level = kGreyLevels[band];
        for (int y : { 2, 10, 17 }) {
            EXPECT_TRUE(Near(PixelAt(bitmap, x, y), Rgb { level, level, level }, 6))
                << "band " << band << " y " << y;
        }
    }
}

TEST(JpegPicture, QuantizeAllGivesIndexed8ForAColourPicture)
{
    const Bitmap bitmap = Decode(RedBluePicture(64, 48), true);
    EXPECT_EQ(bitmap.format, Bitmap::Format::Indexed8);
    ExpectWellFormed(bitmap, 64, 48);
    // The tolerance is wider than for the direct RGB decode, because the reduction to a palette
    // adds its own error to that of compression.
    ExpectRedBlue(bitmap, 40);
}

TEST(JpegPicture, QuantizeAllKeepsAtMost236ColoursOfABusyPicture)
{
    const Bitmap bitmap = Decode(NoisyPicture(128, 96), true);
    EXPECT_EQ(bitmap.format, Bitmap::Format::Indexed8);
    ExpectWellFormed(bitmap, 128, 96);
    // A lower bound too, since a palette shrunk to a few colours would still satisfy the limit in
    // ExpectWellFormed.
    EXPECT_GT(bitmap.palette.size(), 100u);
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            ASSERT_LT(bitmap.pixels[static_cast<std::size_t>(y) * bitmap.stride + x], bitmap.palette.size());
        }
    }
}

TEST(JpegPicture, ConvertCanRunTwiceWithTheSameResult)
{
    JpegPicture picture;
    picture.Load(NoisyPicture(40, 30));
    const Bitmap first = picture.Convert();
    // The second decode must not depend on anything the first left behind, so the pixels have to
    // be identical and not just close.
    const Bitmap second = picture.Convert();
    EXPECT_EQ(first.pixels, second.pixels);
}

TEST(JpegPicture, ConvertDecodesIntoARecycledBitmapsMemory)
{
    JpegPicture picture;
    picture.Load(NoisyPicture(41, 30)); // rows of 123 bytes padded to 124
    const Bitmap fresh = picture.Convert();
    // A second decode, not a copy of `fresh`, because this bitmap is handed over below while
    // `fresh` stays as the reference.
    Bitmap old = picture.Convert();
    // With old contents replaced by 0x5A, any byte that the decoder fails to write shows up as a
    // difference from `fresh`.
    std::fill(old.pixels.begin(), old.pixels.end(), std::uint8_t { 0x5A });
    // The address is taken before the move. Moving a vector keeps its buffer, so finding the same
    // address in the result proves that nothing was reallocated.
    const std::uint8_t* memory = old.pixels.data();
    const Bitmap recycled = picture.Convert(JpegPicture::ConvertOptions {}, std::move(old));
    EXPECT_EQ(recycled.pixels.data(), memory);
    EXPECT_EQ(recycled.pixels, fresh.pixels);
    // A smaller old bitmap gives way to fresh memory, with the same result.
    Bitmap small;
    // Ten bytes cannot hold 30 rows, so the decoder has to allocate.
    small.pixels.assign(10, 0x5A);
    EXPECT_EQ(picture.Convert(JpegPicture::ConvertOptions {}, std::move(small)).pixels, fresh.pixels);
}

TEST(JpegPicture, TruncatedPictureDecodesToFullSizeSilently)
{
    const Bytes whole = NoisyPicture(160, 120);
    const Bitmap reference = Decode(whole);
    const std::size_t sos = FindMarker(whole, 0xDA);
    ASSERT_NE(sos, std::string::npos);
    const Bytes cut(
        whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(sos + (whole.size() - sos) / 2));

    JpegPicture picture;
    ::testing::internal::CaptureStderr();
    picture.Load(cut);
    Bitmap bitmap;
    EXPECT_NO_THROW(bitmap = picture.Convert());
    EXPECT_NO_THROW((void)picture.Convert(JpegPicture::ConvertOptions { true }));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(bitmap.format, Bitmap::Format::Xrgb32);
    ExpectWellFormed(bitmap, 160, 120);
    // The top rows decoded before the cut match the whole picture's, and
    // the bitmap tells where the data stopped.
    for (int x = 0; x < 160; x += 7) {
        EXPECT_TRUE(Near(PixelAt(bitmap, x, 3), PixelAt(reference, x, 3), 0)) << "x " << x;
    }
    ASSERT_TRUE(bitmap.data_ended_at_row.has_value());
    EXPECT_GT(*bitmap.data_ended_at_row, 0);
    EXPECT_LT(*bitmap.data_ended_at_row, 120);
    EXPECT_FALSE(reference.data_ended_at_row.has_value());
}

TEST(JpegPicture, PictureCutRightAfterItsHeaderDecodes)
{
    const Bytes whole = RedBluePicture(32, 32);
    const std::size_t sos = FindMarker(whole, 0xDA);
    ASSERT_NE(sos, std::string::npos);
    // The segment length is stored high byte first and counts its own two bytes but not the
    // marker, so the header ends at sos + 2 + length. The cut leaves no byte of picture data at
    // all.
    const std::size_t sos_length = whole[sos + 2] * 256u + whole[sos + 3];
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(sos + 2 + sos_length));
    const Bitmap bitmap = Decode(cut);
    ExpectWellFormed(bitmap, 32, 32);
}

TEST(JpegPicture, EmptyContentLoadsButDoesNotConvert)
{
    JpegPicture picture;
    // Empty content is accepted as a picture of 0 x 0, and the error comes only from Convert, in
    // both output formats.
    EXPECT_NO_THROW(picture.Load({}));
    EXPECT_EQ(picture.width(), 0);
    EXPECT_EQ(picture.height(), 0);
    EXPECT_EQ(JpegErrorCode([&] { (void)picture.Convert(); }), JERR_INPUT_EMPTY);
    EXPECT_EQ(JpegErrorCode([&] { (void)picture.Convert(JpegPicture::ConvertOptions { true }); }),
        JERR_INPUT_EMPTY);
}

TEST(JpegPicture, NeverLoadedPictureDoesNotConvert)
{
    JpegPicture picture;
    EXPECT_EQ(JpegErrorCode([&] { (void)picture.Convert(); }), JERR_INPUT_EMPTY);
}

TEST(JpegPicture, TextIsNotAJpeg)
{
    const std::string text = "This is a scenario line, not a picture.\r\n";
    EXPECT_EQ(LoadErrorCode(Bytes(text.begin(), text.end())), JERR_NO_SOI);
    // A single byte is shorter than the two-byte SOI marker, yet must give the same error as
    // longer content that is no JPEG.
    EXPECT_EQ(LoadErrorCode(Bytes { 'x' }), JERR_NO_SOI);
}

TEST(JpegPicture, PngIsNotAJpeg)
{
    const Bytes png = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D, 'I', 'H', 'D', 'R', 0, 0,
        0, 1, 0, 0, 0, 1 };
    EXPECT_EQ(LoadErrorCode(png), JERR_NO_SOI);
}

TEST(JpegPicture, ErrorMessageCarriesTheCode)
{
    try {
        JpegPicture picture;
        picture.Load(Bytes { 'G', 'I', 'F', '8', '9', 'a' });
        FAIL() << "no JpegError";
    } catch (const pavo::ProgramError& error) {
        EXPECT_EQ(std::string(error.what()), "JPEG エラー #" + std::to_string(JERR_NO_SOI));
    }
}

TEST(JpegPicture, EveryHeaderCutShortIsAnError)
{
    const Bytes whole = RedBluePicture(16, 16);
    const std::size_t sos = FindMarker(whole, 0xDA);
    ASSERT_NE(sos, std::string::npos);
    const std::size_t sos_end = sos + 2 + (whole[sos + 2] * 256u + whole[sos + 3]);
    // Every cut before the last component's table selectors in the
    // start-of-scan header fails at Load.
    for (std::size_t length = 1; length < sos_end - 4; ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const int code = LoadErrorCode(cut);
        // The lower bound also catches the -1 that stands for a Load that threw nothing; the upper
        // bound keeps the code within libjpeg's message table.
        EXPECT_GT(code, 0) << "cut at " << length;
        EXPECT_LT(code, JMSG_LASTMSGCODE) << "cut at " << length;
    }
    // In the last four bytes, the fake end-of-image marker (0xFF 0xD9) stands
    // in for table selectors and spectral parameters, which libjpeg checks
    // only when decoding starts (or merely warns about): such a cut may load,
    // and then converts to a full-size picture or fails with JpegError.
    for (std::size_t length = sos_end - 4; length < sos_end; ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        JpegPicture picture;
        try {
            picture.Load(cut);
            // Convert runs inside the same try as Load, so an error is accepted from either, while
            // a picture that does decode must have its full size.
            ExpectWellFormed(picture.Convert(), 16, 16);
        } catch (const JpegError& error) {
            EXPECT_GT(error.code(), 0) << "cut at " << length;
        }
    }
    // SOI alone: a datastream without an image.
    EXPECT_EQ(LoadErrorCode(Bytes(whole.begin(), whole.begin() + 2)), JERR_NO_IMAGE);
}

TEST(JpegPicture, FailedLoadKeepsThePreviousPicture)
{
    JpegPicture picture;
    picture.Load(RedBluePicture(20, 10));
    // LoadErrorCode uses a picture of its own, so this line only shows that the bytes are refused.
    // The next one makes the already loaded picture refuse them.
    EXPECT_EQ(LoadErrorCode(Bytes { 'n', 'o' }), JERR_NO_SOI);
    EXPECT_THROW(picture.Load(Bytes { 'n', 'o' }), JpegError);
    EXPECT_EQ(picture.width(), 20);
    EXPECT_EQ(picture.height(), 10);
    // Converting shows that the old compressed data was kept along with the old width and height.
    ExpectWellFormed(picture.Convert(), 20, 10);
}

// One header size that must be refused. A grey case ignores `progressive`, because
// GreyBandsPicture takes no options.
struct HugeCase {
    // Becomes part of the gtest name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    int width;
    int height;
    bool grey;
    bool progressive;
};

class JpegPictureHuge : public ::testing::TestWithParam<HugeCase> { };

// Load reads the header only: refusing there means no pixel memory is ever
// asked for, and the picture loaded before stays.
TEST_P(JpegPictureHuge, HeaderOverThePixelLimitIsRefusedAtLoad)
{
    CompressOptions options;
    options.progressive = GetParam().progressive;
    // A real 16 x 16 file whose header is then patched, so that no huge picture has to be
    // compressed for the test.
    Bytes jpeg = GetParam().grey ? GreyBandsPicture(16, 16) : RedBluePicture(16, 16, options);
    PatchDimensions(jpeg, GetParam().width, GetParam().height);

    JpegPicture picture;
    picture.Load(RedBluePicture(20, 10));
    EXPECT_EQ(JpegErrorCode([&] { picture.Load(jpeg); }), JERR_IMAGE_TOO_BIG);
    EXPECT_EQ(picture.width(), 20);
    EXPECT_EQ(picture.height(), 10);
    ExpectWellFormed(picture.Convert(), 20, 10);
}

// 65000 is still below libjpeg's own limit of 65500 a side, so the pixel count must be what
// refuses it: 65000 x 65000 is 4,225,000,000, more than a signed 32-bit int holds. The narrowest
// miss is 10000 x 5001, or 50,010,000 pixels against a limit of 50,000,000.
INSTANTIATE_TEST_SUITE_P(Cases, JpegPictureHuge,
    ::testing::Values(HugeCase { "libjpegs_largest", 65000, 65000, false, false },
        HugeCase { "libjpegs_largest_progressive", 65000, 65000, false, true },
        HugeCase { "libjpegs_largest_grey", 65000, 65000, true, false },
        HugeCase { "grey_18900_square", 18900, 18900, true, false },
        HugeCase { "one_row_past_the_limit", 10000, 5001, false, false },
        HugeCase { "one_tall_column", 1000, 65000, false, true }),
    [](const auto& info) { return info.param.name; });

TEST(JpegPicture, HeaderAtThePixelLimitLoads)
{
    // The limit itself is allowed, and HeaderOverThePixelLimitIsRefusedAtLoad has the case one row
    // more. If kMaxPixels changes, both that table and the size patched below must follow.
    static_assert(JpegPicture::kMaxPixels == 10000u * 5000u);
    static_assert(4000u * 3000u < JpegPicture::kMaxPixels); // the benchmarks' photo
    Bytes jpeg = RedBluePicture(16, 16);
    PatchDimensions(jpeg, 10000, 5000);
    JpegPicture picture;
    // Only Load is called: a decode at this size would need 10000 x 5000 x 4 = 200,000,000 bytes
    // of pixels.
    picture.Load(jpeg);
    EXPECT_EQ(picture.width(), 10000);
    EXPECT_EQ(picture.height(), 5000);
}

TEST(JpegPicture, ConvertGivesBackMemoryFarLargerThanThePicture)
{
    JpegPicture picture;
    picture.Load(NoisyPicture(41, 30)); // 124 x 30 bytes
    const Bitmap fresh = picture.Convert();
    const std::size_t size = fresh.pixels.size();

    // A huge page before: its memory is not kept for the small one.
    Bitmap huge;
    // 32 MiB, thousands of times what the 41 x 30 picture needs.
    huge.pixels.assign(std::size_t { 32 } << 20, 0x5A);
    const std::uint8_t* huge_memory = huge.pixels.data();
    const Bitmap small = picture.Convert(JpegPicture::ConvertOptions {}, std::move(huge));
    EXPECT_NE(small.pixels.data(), huge_memory);
    // The capacity is checked, not the size: shrinking the old vector in place would give the
    // right size while still holding the huge block.
    EXPECT_LE(small.pixels.capacity(), size * 2);
    EXPECT_EQ(small.pixels, fresh.pixels);

    // Up to twice the size is reused, as between pages of similar sizes.
    Bitmap similar;
    // Exactly twice the size, so the bound for reuse includes its end point.
    similar.pixels.assign(size * 2, 0x5A);
    const std::uint8_t* similar_memory = similar.pixels.data();
    const Bitmap reused = picture.Convert(JpegPicture::ConvertOptions {}, std::move(similar));
    EXPECT_EQ(reused.pixels.data(), similar_memory);
    EXPECT_EQ(reused.pixels, fresh.pixels);
}

// A progressive picture whose last scan is repeated: each copy makes libjpeg
// walk the whole picture again.
Bytes PictureOfScans(int scans, bool grey)
{
    CompressOptions options;
    options.progressive = true;
    const Bytes base = grey
        ? Compress(24, 16, 1, JCS_GRAYSCALE, std::vector<std::uint8_t>(24 * 16, 128), options)
        : RedBluePicture(24, 16, options);
    // The base already has several scans, so only the difference is added: a base of 10 would need
    // 90 copies to reach 100. `scans` must not be smaller than the base's own count.
    const Bytes jpeg = pavo::testing::RepeatLastScan(base, scans - pavo::testing::CountScans(base));
    // Checks the helper's work, since a wrong count would make the tests at the limit meaningless.
    // It is not fatal because this function returns a value.
    EXPECT_EQ(pavo::testing::CountScans(jpeg), scans);
    return jpeg;
}

TEST(JpegPicture, PictureOfAsManyScansAsAllowedDecodes)
{
    for (bool grey : { false, true }) {
        const Bytes jpeg = PictureOfScans(JpegPicture::kMaxScans, grey);
        ExpectWellFormed(Decode(jpeg), 24, 16);
        ExpectWellFormed(Decode(jpeg, true), 24, 16);
    }
}

TEST(JpegPicture, PictureOfMoreScansIsRefused)
{
    // One scan over the limit pins the boundary, and 1000 stands for a file far beyond it.
    for (int scans : { JpegPicture::kMaxScans + 1, 1000 }) {
        for (bool grey : { false, true }) {
            const Bytes jpeg = PictureOfScans(scans, grey);
            JpegPicture picture;
            picture.Load(jpeg); // the header is fine
            // Both output formats must refuse, on the same loaded picture, so a refused Convert
            // comes before the second one.
            for (bool quantize_all : { false, true }) {
                try {
                    (void)picture.Convert(JpegPicture::ConvertOptions { quantize_all });
                    ADD_FAILURE() << scans << " scans decoded";
                } catch (const pavo::TooManyScansError& error) {
                    EXPECT_EQ(std::string(error.what()), "JPEG エラー: スキャンが 100 を超えています");
                }
            }
        }
    }
}

TEST(JpegPicture, DimensionsBeyondLibjpegsLimitAreRefusedAtLoad)
{
    Bytes jpeg = RedBluePicture(16, 16);
    // 65535 is the most that the 16-bit fields can hold and lies above libjpeg's own limit of
    // 65500.
    PatchDimensions(jpeg, 65535, 65535);
    EXPECT_EQ(LoadErrorCode(jpeg), JERR_IMAGE_TOO_BIG);
}

TEST(JpegPicture, ZeroDimensionsAreAnError)
{
    Bytes jpeg = RedBluePicture(16, 16);
    PatchDimensions(jpeg, 0, 16);
    EXPECT_EQ(LoadErrorCode(jpeg), JERR_EMPTY_IMAGE);
}

// For each scan, the offset halfway through its entropy-coded data.
std::vector<std::size_t> ScanDataMiddles(const Bytes& jpeg)
{
    std::vector<std::size_t> middles;
    std::size_t at = 0;
    // Each round starts at the marker that ended the previous scan, skips the scan header by its
    // stored length, and walks the coded data to its end.
    while ((at = FindMarkerFrom(jpeg, 0xDA, at)) != std::string::npos) {
        const std::size_t data = at + 2 + (jpeg[at + 2] * 256u + jpeg[at + 3]);
        std::size_t end = data;
        // Entropy-coded data ends at the first 0xFF not followed by a stuffed
        // zero or a restart marker.
        while (end + 1 < jpeg.size()
            && !(jpeg[end] == 0xFF && jpeg[end + 1] != 0x00
                && !(jpeg[end + 1] >= 0xD0 && jpeg[end + 1] <= 0xD7))) {
            ++end;
        }
        // A scan needs at least two bytes of data for its middle to lie past its first byte;
        // shorter ones are left out. Data from 100 to 110 gives 105.
        if (end > data + 1) {
            middles.push_back(data + (end - data) / 2);
        }
        // Continuing from the end of the data guarantees progress, and it steps over tables that
        // may stand between two scans.
        at = end;
    }
    return middles;
}

TEST(JpegPicture, ProgressivePictureCutInAnyScanDecodes)
{
    CompressOptions options;
    options.progressive = true;
    const Bytes whole = RgbPicture(
        64, 48,
        [](int x, int y) {
            // At 64 x 48 the first two channels reach only 252 and 235, while the product goes up
            // to 2961 and wraps, which gives fine detail for the later scans.
            return Rgb { x * 4, y * 5, (x * y) & 255 };
        },
        options);
    const std::vector<std::size_t> middles = ScanDataMiddles(whole);
    // Without this the loop below could run few times or not at all and still pass.
    EXPECT_GE(middles.size(), 5u);
    for (std::size_t middle : middles) {
        // Scans before the cut are whole, the one it falls in is half there, and later ones are
        // missing.
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(middle));
        Bitmap bitmap;
        EXPECT_NO_THROW(bitmap = Decode(cut)) << "cut at " << middle;
        ExpectWellFormed(bitmap, 64, 48);
    }
}

TEST(JpegPicture, TwelveBitPictureIsRefused)
{
    // libjpeg62-turbo is built for 8-bit samples: a 12-bit frame header
    // (extended sequential, SOF1) fails at Load with JERR_BAD_PRECISION.
    Bytes jpeg = RedBluePicture(16, 16);
    const std::size_t sof = FindMarker(jpeg, 0xC0);
    ASSERT_NE(sof, std::string::npos);
    jpeg[sof + 1] = 0xC1;
    // Byte 4 from the marker is the sample precision, after the two marker bytes and the two
    // length bytes.
    jpeg[sof + 4] = 12;
    EXPECT_EQ(LoadErrorCode(jpeg), JERR_BAD_PRECISION);
}

TEST(JpegPicture, LosslessPictureIsRefused)
{
    Bytes jpeg = RedBluePicture(16, 16);
    const std::size_t sof = FindMarker(jpeg, 0xC0);
    ASSERT_NE(sof, std::string::npos);
    // Only the marker code changes: 0xC3 is SOF3, the lossless process, so the decoder must refuse
    // by the kind of frame alone.
    jpeg[sof + 1] = 0xC3;
    EXPECT_EQ(LoadErrorCode(jpeg), JERR_SOF_UNSUPPORTED);
}

// CMYK samples of red (left half) and blue (right half); `inverted` stores
// them as Adobe Photoshop does (255 = no ink).
std::vector<std::uint8_t> RedBlueCmyk(int width, int height, bool inverted)
{
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // red = magenta + yellow; blue = cyan + magenta; no black.
            const std::uint8_t ink[4] = { static_cast<std::uint8_t>(x < width / 2 ? 0 : 255), 255,
                static_cast<std::uint8_t>(x < width / 2 ? 255 : 0), 0 };
            for (std::uint8_t v : ink) {
                // A red pixel is 0, 255, 255, 0 as plain ink amounts and 255, 0, 0, 255 when
                // inverted.
                samples.push_back(inverted ? static_cast<std::uint8_t>(255 - v) : v);
            }
        }
    }
    return samples;
}

// Every kind of JPEG file the decoder reads, as a red-blue picture: each
// decodes to RGB with the right halves, and quantizes.
struct VariantCase {
    const char* name;
    // A function rather than ready bytes, so that a picture is compressed when its test runs, not
    // while gtest registers the table.
    std::function<Bytes()> make;
    std::uint8_t marker; // a marker that shows the kind of file
    // False for a kind known by the absence of its marker, such as CMYK written without the Adobe
    // one.
    bool marker_present;
    int tolerance;
};

class JpegPictureVariant : public ::testing::TestWithParam<VariantCase> { };

TEST_P(JpegPictureVariant, DecodesToRgbWithTheRightColours)
{
    const Bytes jpeg = GetParam().make();
    // Proves that the file is of the kind its case names. If a compressor option had no effect,
    // the test would otherwise pass on an ordinary baseline JPEG.
    EXPECT_EQ(FindMarker(jpeg, GetParam().marker) != std::string::npos, GetParam().marker_present);
    const Bitmap bitmap = Decode(jpeg);
    EXPECT_EQ(bitmap.format, Bitmap::Format::Xrgb32);
    ExpectWellFormed(bitmap, 64, 48);
    ExpectRedBlue(bitmap, GetParam().tolerance);
    const Bitmap indexed = Decode(jpeg, true);
    EXPECT_EQ(indexed.format, Bitmap::Format::Indexed8);
    ExpectWellFormed(indexed, 64, 48);
    ExpectRedBlue(indexed, 40);
}

// Applies `set` to default options and returns them, so that a table entry can state just what it
// changes within one expression.
CompressOptions Options(std::function<void(CompressOptions&)> set)
{
    CompressOptions options;
    set(options);
    return options;
}

// Among the markers, 0xC2, 0xC9 and 0xCA are the frame headers for progressive, arithmetic and
// both together, and 0xEE is APP14, which carries Adobe's colour information. Each file must come
// out 64 x 48, the size the test expects.
INSTANTIATE_TEST_SUITE_P(Cases, JpegPictureVariant,
    ::testing::Values(
        VariantCase { "progressive",
            [] { return RedBluePicture(64, 48, Options([](auto& o) { o.progressive = true; })); }, 0xC2, true,
            24 },
        VariantCase { "arithmetic",
            [] { return RedBluePicture(64, 48, Options([](auto& o) { o.arithmetic = true; })); }, 0xC9, true,
            24 },
        VariantCase { "progressive_arithmetic",
            [] {
                return RedBluePicture(64, 48, Options([](auto& o) {
                    o.progressive = true;
                    o.arithmetic = true;
                }));
            },
            0xCA, true, 24 },
        // libjpeg's compressor writes an Adobe marker for CMYK: the inks are
        // taken as inverted, as in Photoshop files.
        VariantCase { "adobe_cmyk", [] { return Compress(64, 48, 4, JCS_CMYK, RedBlueCmyk(64, 48, true)); },
            0xEE, true, 24 },
        VariantCase { "plain_cmyk",
            [] {
                // With no Adobe marker the decoder has to take the values as ink amounts, 255
                // being full ink, so the samples are made without inverting them.
                return Compress(64, 48, 4, JCS_CMYK, RedBlueCmyk(64, 48, false),
                    Options([](auto& o) { o.adobe_marker = false; }));
            },
            0xEE, false, 24 },
        VariantCase { "ycck",
            [] {
                // The compressor is given inverted CMYK and converts it to YCCK itself; only the
                // space stored in the file differs from the adobe_cmyk case.
                return Compress(64, 48, 4, JCS_CMYK, RedBlueCmyk(64, 48, true),
                    Options([](auto& o) { o.file_space = JCS_YCCK; }));
            },
            0xEE, true, 24 },
        // An Adobe-marked file that stores RGB rather than YCbCr.
        VariantCase { "rgb_stored",
            [] { return RedBluePicture(64, 48, Options([](auto& o) { o.file_space = JCS_RGB; })); }, 0xEE,
            true, 24 }),
    [](const auto& info) { return info.param.name; });

// ---- the part that is shown ----------------------------------------------

// A picture of noise that changes at every pixel, so that any difference in
// upsampling, IDCT or dithering between two decodes shows.
Rgb Speckle(int x, int y)
{
    // A hash of the position, so the picture needs no random state. Unsigned products wrap without
    // undefined behaviour, and each channel takes another byte: at (1, 0) h is 0x0466F45D, which
    // gives (93, 244, 102).
    const unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
    return Rgb { static_cast<int>(h & 255), static_cast<int>((h >> 8) & 255),
        static_cast<int>((h >> 16) & 255) };
}

Bytes SpecklePicture(int width, int height, const CompressOptions& options = {})
{
    return RgbPicture(width, height, Speckle, options);
}

Bytes SpeckleOfComponents(
    int width, int height, int components, J_COLOR_SPACE space, const CompressOptions& options = {})
{
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = Speckle(x, y);
            const int values[4] = { c.r, c.g, c.b, (c.r + c.b) / 2 };
            // Only the first `components` values are used, so the count must be from 1 to 4. Grey
            // takes the red value alone, and the fourth channel is the mean of red and blue.
            samples.insert(samples.end(), values, values + components);
        }
    }
    return Compress(width, height, components, space, samples, options);
}

// `jpeg` with the bytes of the second half of its (single) scan's data
// overwritten: the picture's lower part decodes to garbage, with warnings.
Bytes SpoiledBelow(Bytes jpeg)
{
    const std::size_t scan = FindMarker(jpeg, 0xDA);
    const std::size_t data = scan + 2 + (jpeg[scan + 2] * 256u + jpeg[scan + 3]);
    // Leaves out the last two bytes, the end-of-image marker, so the file still ends as a complete
    // one does.
    const std::size_t end = jpeg.size() - 2;
    std::mt19937 random(7);
    // Overwriting begins two thirds into the data: of 900 bytes, the first 600 stay as they were.
    for (std::size_t i = data + (end - data) * 2 / 3; i < end; ++i) {
        jpeg[i] = static_cast<std::uint8_t>(random() % 255); // never 0xFF: no markers made
    }
    return jpeg;
}

// Shared by the suites on shown parts and on colours; the colour suite does not read
// `quantize_all`.
struct ShownCase {
    const char* name;
    std::function<Bytes()> make;
    bool quantize_all;
};

class JpegPictureShownPart : public ::testing::TestWithParam<ShownCase> { };

// Decoding only the top-left part gives exactly the whole picture's pixels
// there, for any part size, and the same palette; what lies beyond the part
// (even data that fails) changes nothing in it.
TEST_P(JpegPictureShownPart, IsTheWholePictureCut)
{
    JpegPicture picture;
    picture.Load(GetParam().make());
    JpegPicture::ConvertOptions options;
    options.quantize_all = GetParam().quantize_all;
    // No shown size is set yet, so this decode covers the whole picture and serves as the
    // reference for each part below.
    const Bitmap whole = picture.Convert(options);
    const int pixel_bytes = pavo::BytesPerPixel(whole.format);
    // With chroma halved both ways libjpeg works in units of 16 x 16 pixels: 64 x 16 ends exactly
    // on such units, 33 x 17 is one pixel past them, and 40 x 30 stops inside one. The last two
    // sizes are the full picture and one larger than it, which must be clamped.
    for (const auto& [shown_width, shown_height] : std::vector<std::pair<int, int>> { { 40, 30 }, { 33, 17 },
             { 1, 1 }, { 64, 16 }, { picture.width(), picture.height() }, { 1000, 1000 } }) {
        SCOPED_TRACE(std::to_string(shown_width) + "x" + std::to_string(shown_height));
        options.shown_width = shown_width;
        options.shown_height = shown_height;
        const Bitmap part = picture.Convert(options);
        // These are fatal because the row loop below relies on the sizes to stay inside both pixel
        // buffers.
        ASSERT_EQ(part.width, std::min(shown_width, whole.width));
        ASSERT_EQ(part.height, std::min(shown_height, whole.height));
        EXPECT_EQ(part.format, whole.format);
        // The palette has to come from the whole picture, even for a part of 1 x 1. Indexes could
        // not be compared otherwise.
        EXPECT_EQ(part.palette, whole.palette);
        EXPECT_EQ(part.stride % 4, 0);
        ASSERT_EQ(part.pixels.size(), static_cast<std::size_t>(part.stride) * part.height);
        const std::size_t row_bytes = static_cast<std::size_t>(part.width) * pixel_bytes;
        for (int y = 0; y < part.height; ++y) {
            const auto* shown = part.pixels.data() + static_cast<std::size_t>(y) * part.stride;
            const auto* expected = whole.pixels.data() + static_cast<std::size_t>(y) * whole.stride;
            // Rows are compared without padding because the strides differ: with one-byte pixels a
            // part 33 wide has a stride of 36, the whole picture of 100 has 100.
            ASSERT_TRUE(std::equal(shown, shown + row_bytes, expected)) << "row " << y;
            ASSERT_TRUE(std::all_of(shown + row_bytes, shown + part.stride, [](auto b) { return b == 0; }))
                << "padding of row " << y;
        }
    }
}

// The chroma layouts and file kinds that the tables of shown parts and of
// colours both decode.
std::vector<ShownCase> LayoutCases()
{
    // Neither 100 x 70 nor 97 x 61 is a multiple of the 8-pixel block in either direction, so the
    // last blocks reach over the right and bottom edges.
    return { ShownCase { "chroma_halved_both_ways", [] { return SpecklePicture(100, 70); }, false },
        ShownCase { "chroma_halved_across",
            [] {
                return SpecklePicture(
                    100, 70, Options([](auto& o) { o.luma_h_samp = 2, o.luma_v_samp = 1; }));
            },
            false },
        ShownCase { "chroma_whole",
            [] {
                return SpecklePicture(
                    100, 70, Options([](auto& o) { o.luma_h_samp = 1, o.luma_v_samp = 1; }));
            },
            false },
        ShownCase { "odd_size", [] { return SpecklePicture(97, 61); }, false },
        ShownCase { "progressive",
            [] { return SpecklePicture(100, 70, Options([](auto& o) { o.progressive = true; })); }, false } };
}

// `cases` is taken by value, so the caller's list stays as it was and the extended copy is
// returned.
std::vector<ShownCase> Joined(std::vector<ShownCase> cases, const std::vector<ShownCase>& more)
{
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

// Adds the kinds whose colours are not compared with plain libjpeg output, among them damaged and
// cut files: there the garbage or filler must also be the same in a part as in the whole.
INSTANTIATE_TEST_SUITE_P(Cases, JpegPictureShownPart,
    ::testing::ValuesIn(Joined(LayoutCases(),
        { ShownCase { "arithmetic",
              [] { return SpecklePicture(100, 70, Options([](auto& o) { o.arithmetic = true; })); }, false },
            ShownCase { "restart_every_row",
                [] { return SpecklePicture(100, 70, Options([](auto& o) { o.restart_rows = 1; })); }, false },
            ShownCase { "cmyk", [] { return SpeckleOfComponents(100, 70, 4, JCS_CMYK); }, false },
            ShownCase { "ycck",
                [] {
                    return SpeckleOfComponents(
                        100, 70, 4, JCS_CMYK, Options([](auto& o) { o.file_space = JCS_YCCK; }));
                },
                false },
            ShownCase { "grey", [] { return SpeckleOfComponents(100, 70, 1, JCS_GRAYSCALE); }, false },
            ShownCase { "quantized", [] { return SpecklePicture(100, 70); }, true },
            ShownCase { "quantized_cmyk", [] { return SpeckleOfComponents(100, 70, 4, JCS_CMYK); }, true },
            ShownCase { "spoiled_below", [] { return SpoiledBelow(SpecklePicture(100, 70)); }, false },
            ShownCase {
                "spoiled_below_quantized", [] { return SpoiledBelow(SpecklePicture(100, 70)); }, true },
            ShownCase { "cut_short",
                [] {
                    Bytes jpeg = SpecklePicture(100, 70);
                    // The first three fifths of the file are kept, so the bottom of the picture
                    // has no data of its own.
                    jpeg.resize(jpeg.size() * 3 / 5);
                    return jpeg;
                },
                false } })),
    [](const auto& info) { return info.param.name; });

// The colours libjpeg gives for `jpeg` as plain RGB (or CMYK), with the
// floating-point inverse DCT, converted to 0xFFRRGGBB, row by row.
std::vector<std::uint32_t> PlainLibjpegColours(const Bytes& jpeg, int& width)
{
    // Both flags are filled in by the callback, where the decompressor's colour space and Adobe
    // flag can be read, and are needed again after the decode for the conversion to RGB.
    bool cmyk = false;
    bool inverted = false;
    const pavo::testing::PlainDecoded decoded
        = pavo::testing::PlainJpegDecode(jpeg, [&](jpeg_decompress_struct& cinfo) {
              // The colours are compared for equality. Another inverse DCT method rounds
              // differently and would move some samples by a level or so.
              cinfo.dct_method = JDCT_FLOAT;
              cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
              inverted = cmyk && cinfo.saw_Adobe_marker;
              cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
          });
    width = decoded.width;
    // Gives the light that an ink lets through, 255 for none. Inverted files already store that;
    // plain ones store the amount of ink, so 0 becomes 255.
    const auto ink = [inverted](unsigned v) { return inverted ? v : 255 - v; };
    // Divides by 255 to the nearest whole number: 200 and 99 give 19800 / 255 = 77.6, and (19800 +
    // 127) / 255 comes to 78.
    const auto times = [](unsigned a, unsigned b) { return (a * b + 127) / 255; };
    std::vector<std::uint32_t> colours;
    for (std::size_t at = 0; at < decoded.samples.size();
         at += static_cast<std::size_t>(decoded.components)) {
        const std::uint8_t* p = decoded.samples.data() + at;
        // The output space set above gives three samples per pixel, or four for CMYK, so p[2]
        // exists even for a grey file, and p[3] is read only for CMYK.
        unsigned r = p[0], g = p[1], b = p[2];
        if (cmyk) {
            // Black dims each of the three colours, so its light is multiplied into every channel.
            r = times(ink(p[0]), ink(p[3]));
            g = times(ink(p[1]), ink(p[3]));
            b = times(ink(p[2]), ink(p[3]));
        }
        colours.push_back(0xFF000000u | r << 16 | g << 8 | b);
    }
    return colours;
}

class JpegPictureColours : public ::testing::TestWithParam<ShownCase> { };

// Colour pictures come out as 32-bit words 0xFFRRGGBB in the machine's byte
// order, holding exactly the colours of libjpeg's plain RGB decode, for the
// whole picture and for a part of it.
TEST_P(JpegPictureColours, AreLibjpegsRgbInWords)
{
    const Bytes jpeg = GetParam().make();
    int width = 0;
    const std::vector<std::uint32_t> expected = PlainLibjpegColours(jpeg, width);
    JpegPicture picture;
    picture.Load(jpeg);
    // A shown size of 0 x 0 means the whole picture. 640 x 480 is larger than most pictures in the
    // table but cuts the one 700 pixels wide down to 640 columns.
    for (const auto& [shown_width, shown_height] :
        std::vector<std::pair<int, int>> { { 0, 0 }, { 41, 29 }, { 640, 480 } }) {
        SCOPED_TRACE(std::to_string(shown_width) + "x" + std::to_string(shown_height));
        JpegPicture::ConvertOptions options;
        options.shown_width = shown_width;
        options.shown_height = shown_height;
        const Bitmap bitmap = picture.Convert(options);
        ASSERT_EQ(bitmap.format, Bitmap::Format::Xrgb32);
        ASSERT_EQ(bitmap.width, shown_width > 0 ? std::min(shown_width, width) : width);
        for (int y = 0; y < bitmap.height; ++y) {
            for (int x = 0; x < bitmap.width; ++x) {
                std::uint32_t pixel = 0;
                std::memcpy(&pixel,
                    bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.stride + x * 4u,
                    sizeof pixel);
                // The reference holds the full picture, so its rows are `width` apart even when
                // the bitmap shows fewer columns.
                ASSERT_EQ(pixel, expected[static_cast<std::size_t>(y) * width + x]) << x << ", " << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegPictureColours,
    ::testing::ValuesIn(Joined(LayoutCases(),
        { ShownCase { "wider_than_the_page", [] { return SpecklePicture(700, 40); }, false },
            ShownCase { "rgb_stored",
                [] { return SpecklePicture(100, 70, Options([](auto& o) { o.file_space = JCS_RGB; })); },
                false },
            ShownCase { "adobe_cmyk", [] { return SpeckleOfComponents(100, 70, 4, JCS_CMYK); }, false },
            ShownCase { "plain_cmyk",
                [] {
                    return SpeckleOfComponents(
                        100, 70, 4, JCS_CMYK, Options([](auto& o) { o.adobe_marker = false; }));
                },
                false } })),
    [](const auto& info) { return info.param.name; });

// A fault the decoder cannot pass over fails the decode of the shown part as
// it fails the whole one, with the same code, wherever the fault lies.
TEST(JpegPicture, AFaultBeyondTheShownPartFailsItToo)
{
    CompressOptions progressive;
    progressive.progressive = true;
    Bytes jpeg = SpecklePicture(100, 70, progressive);
    // The last scan's header says it is one byte longer than it is.
    std::size_t last_scan = 0;
    // The search resumes one byte past each hit, because FindMarkerFrom would return the same
    // offset again. When none is left, `last_scan` holds the offset of the final one.
    for (std::size_t at = 0; (at = FindMarkerFrom(jpeg, 0xDA, at + 1)) != std::string::npos;) {
        last_scan = at;
    }
    ASSERT_GT(last_scan, 0u);
    // The low byte of the stored length. libjpeg checks the length against the number of
    // components in the scan, so one too many is an error and not just a warning.
    ++jpeg[last_scan + 3];
    const int whole = ConvertErrorCode(jpeg);
    EXPECT_EQ(whole, JERR_BAD_LENGTH);
    EXPECT_EQ(JpegErrorCode([&] {
        JpegPicture picture;
        picture.Load(jpeg);
        JpegPicture::ConvertOptions options;
        // A part of one block in the top-left corner, while the fault is in the file's last scan.
        options.shown_width = 8;
        options.shown_height = 8;
        (void)picture.Convert(options);
    }),
        whole);
}

TEST(JpegPicture, TruncatedCmykPictureDecodes)
{
    const Bytes whole = Compress(64, 48, 4, JCS_CMYK, RedBlueCmyk(64, 48, true));
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 3 / 4));
    // Only the shape is checked, since the rows after the cut have no colour to expect.
    ExpectWellFormed(Decode(cut), 64, 48);
}

TEST(JpegPicture, PictureOfUnknownColourSpaceFailsCleanly)
{
    // Two components: libjpeg cannot convert them to RGB.
    const std::vector<std::uint8_t> samples(16 * 16 * 2, 100);
    const Bytes jpeg = Compress(16, 16, 2, JCS_UNKNOWN, samples);
    JpegPicture picture;
    picture.Load(jpeg);
    // The header is valid, so Load accepts the picture and reports its size; the error comes when
    // the colours are to be converted.
    EXPECT_EQ(picture.width(), 16);
    EXPECT_EQ(ConvertErrorCode(jpeg), JERR_CONVERSION_NOTIMPL);
    EXPECT_EQ(ConvertErrorCode(jpeg, true), JERR_CONVERSION_NOTIMPL);
}

TEST(JpegPicture, DamagedPicturesDecodeOrFailWithJpegError)
{
    CompressOptions progressive;
    progressive.progressive = true;
    // One sequential, one progressive and one grey picture, so that damage reaches different
    // decoding paths.
    const Bytes originals[] = { NoisyPicture(48, 40),
        RgbPicture(
            48, 40,
            [](int x, int y) {
                return Rgb { x * 5, y * 6, 128 };
            },
            progressive),
        GreyBandsPicture(40, 24) };
    // The seed fixes all 450 damaged files, 150 for each original, so a failing one turns up again
    // on the next run.
    std::mt19937 random(2024);
    ::testing::internal::CaptureStderr();
    for (const Bytes& original : originals) {
        for (int round = 0; round < 150; ++round) {
            Bytes damaged = original;
            const int flips = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < flips; ++i) {
                // A byte may be hit twice or get the value it had, and damage may fall where it
                // does no harm. That is why the test accepts a decode as well as a JpegError.
                damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
            }
            JpegPicture picture;
            try {
                picture.Load(damaged);
            } catch (const JpegError&) {
                continue;
            }
            // Damage can hit the size fields, and Load lets pass anything up to 50,000,000 pixels.
            if (static_cast<long>(picture.width()) * picture.height() > 1'000'000) {
                continue; // a damaged size: keep the test fast
            }
            // Both formats are tried on the same object, so the second Convert may follow one that
            // failed.
            for (bool quantize_all : { false, true }) {
                try {
                    const Bitmap bitmap = picture.Convert(JpegPicture::ConvertOptions { quantize_all });
                    EXPECT_EQ(bitmap.width, picture.width());
                    EXPECT_EQ(bitmap.height, picture.height());
                    EXPECT_EQ(bitmap.pixels.size(), static_cast<std::size_t>(bitmap.stride) * bitmap.height);
                } catch (const JpegError& error) {
                    EXPECT_GT(error.code(), 0);
                    EXPECT_LT(error.code(), JMSG_LASTMSGCODE);
                }
            }
        }
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

namespace {

// Gives each test its own directory tree with one valid picture in "data", the folder in which the
// decoder is expected to look up names relative to the base path.
class ScenarioPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        base_
            = std::filesystem::temp_directory_path() / ("pavo_scenario_pictures_" + std::to_string(getpid()));
        // The process id keeps test programs running at the same time apart. Clearing first
        // removes what an aborted run with the same id may have left.
        std::filesystem::remove_all(base_);
        pavo::testing::WriteBytes(base_ / "data" / "red.jpg", RedBluePicture(16, 8));
    }
    void TearDown() override { std::filesystem::remove_all(base_); }

    std::filesystem::path base_;
};

TEST_F(ScenarioPictures, ANameEndingInASeparatorIsNoPicture)
{
    pavo::ScenarioPictureDecoder decoder(base_, {});
    // The plain name must load first, so that the failures below can only be due to how the name
    // is written.
    EXPECT_NO_THROW(decoder.Load(0, "red.jpg", pavo::TextEncoding::Cp932));
    for (const char* line : { "red.jpg\\", "red.jpg/", "RED.JPG\\" }) {
        try {
            decoder.Load(0, line, pavo::TextEncoding::Cp932);
            ADD_FAILURE() << line << " loaded";
        } catch (const pavo::FileOpenError& error) {
            // The message repeats the name as the scenario wrote it, with its case and its
            // trailing separator.
            EXPECT_EQ(std::string(error.what()), "ファイル data\\" + std::string(line) + " は開けません");
        }
    }
}

// A UTF-8 scenario's picture is its own file, not the one its bytes would
// name in CP932 ("あい" in UTF-8 is also three CP932 characters).
TEST_F(ScenarioPictures, AUtf8NameFindsItsOwnFile)
{
    // In UTF-8 the two letters are E3 81 82 E3 81 84, which CP932 reads in pairs as E3 81, 82 E3
    // and 81 84.
    const std::string line = "あい.jpg";
    pavo::testing::WriteBytes(base_ / "data" / line, RedBluePicture(16, 8));
    // The second file carries the name that the CP932 reading gives, and its sides are swapped, so
    // a width of 16 or 8 tells which of the two was loaded.
    pavo::testing::WriteBytes(base_ / "data" / pavo::Cp932ToUtf8(line), RedBluePicture(8, 16));
    pavo::ScenarioPictureDecoder decoder(base_, {});
    decoder.Load(0, line, pavo::TextEncoding::Utf8);
    EXPECT_EQ(decoder.Convert({}).width, 16);
    decoder.Load(0, line, pavo::TextEncoding::Cp932);
    EXPECT_EQ(decoder.Convert({}).width, 8);
}

// The file is sparse: it takes no disk, and it is refused before any of it
// is read.
TEST_F(ScenarioPictures, AFileLargerThanAnyPictureIsRefusedUnread)
{
    pavo::ScenarioPictureDecoder decoder(base_, {});
    const auto big = base_ / "data" / "big.jpg";
    // The file begins with a valid picture, so its size is the only reason left to refuse it.
    pavo::testing::WriteBytes(big, RedBluePicture(16, 8));
    // One byte over the limit; resize_file fills the added length with zeros.
    std::filesystem::resize_file(big, JpegPicture::kMaxFileBytes + 1);
    try {
        decoder.Load(0, "big.jpg", pavo::TextEncoding::Cp932);
        FAIL() << "a padded picture loaded";
    } catch (const pavo::FileTooLargeError& error) {
        EXPECT_EQ(std::string(error.what()), "ファイル data\\big.jpg は大きすぎます");
    }
    // A picture padded within the limit loads: what follows its end does not matter.
    std::filesystem::resize_file(big, 1 << 20);
    // The file is now 1 MiB, still far longer than its picture. The same decoder object is used,
    // so this also shows that a refused file does not block the next Load.
    decoder.Load(0, "big.jpg", pavo::TextEncoding::Cp932);
    ExpectWellFormed(decoder.Convert({}), 16, 8);
}

} // namespace
