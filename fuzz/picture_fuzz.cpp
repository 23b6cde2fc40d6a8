// Pictures come from story folders and may be damaged or made up: any bytes
// must load and convert without a fault, fail only with JpegError (or
// TooManyScansError past the scan limit), and give a bitmap the window can
// wrap as it is. Decoding only the shown part must give exactly the whole
// decode cut to that part, or fail with the same error; and the same bytes
// read from a file, a chunk at a time as the decoder asks, must load and
// decode exactly as they do from memory.
//
// Headers may declare up to 65500 x 65500 pixels; Load refuses more than
// JpegPicture::kMaxPixels. Converting every picture up to that would spend
// each run on filling huge bitmaps, so pictures above PAVO_FUZZ_MAX_PIXELS
// (environment; default 1 Mi pixels) are loaded but not converted.

#include "core/program_errors.h"
#include "fuzz_check.h"
#include "picture/jpeg_file.h"
#include "picture/jpeg_picture.h"
#include "support/jpeg_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using pavo::Bitmap;
using pavo::JpegPicture;

constexpr std::size_t kPaletteColours = 236;

std::uint64_t max_pixels = std::uint64_t { 1 } << 20;
std::vector<std::uint8_t> known_picture; // 8 x 4, loaded before each input
std::filesystem::path input_file; // each input written out, in the temporary folder

void CheckBitmap(const Bitmap& bitmap, JpegPicture& picture, bool quantize_all)
{
    PAVO_FUZZ_CHECK(bitmap.width > 0 && bitmap.height > 0);
    PAVO_FUZZ_CHECK(bitmap.width == picture.width() && bitmap.height == picture.height());
    const bool indexed = bitmap.format == Bitmap::Format::Indexed8;
    PAVO_FUZZ_CHECK(indexed || bitmap.format == Bitmap::Format::Xrgb32);
    if (quantize_all) {
        PAVO_FUZZ_CHECK(indexed);
    }
    const std::size_t width = static_cast<std::size_t>(bitmap.width);
    const std::size_t height = static_cast<std::size_t>(bitmap.height);
    const std::size_t stride = static_cast<std::size_t>(bitmap.stride);
    const std::size_t row_bytes = width * static_cast<std::size_t>(pavo::BytesPerPixel(bitmap.format));
    PAVO_FUZZ_CHECK(bitmap.stride > 0 && stride >= row_bytes && stride % 4 == 0);
    PAVO_FUZZ_CHECK(bitmap.pixels.size() == stride * height);
    if (!indexed) {
        PAVO_FUZZ_CHECK(bitmap.palette.empty());
        // Every pixel is opaque: its word is 0xFFRRGGBB.
        for (std::size_t y = 0; y < height; ++y) {
            const std::uint8_t* row = bitmap.pixels.data() + y * stride;
            for (std::size_t x = 0; x < width; ++x) {
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, row + x * 4, sizeof pixel);
                PAVO_FUZZ_CHECK((pixel >> 24) == 0xFF);
            }
        }
        return;
    }
    PAVO_FUZZ_CHECK(!bitmap.palette.empty() && bitmap.palette.size() <= kPaletteColours);
    for (std::uint32_t colour : bitmap.palette) {
        PAVO_FUZZ_CHECK((colour >> 24) == 0xFF);
    }
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = bitmap.pixels.data() + y * stride;
        for (std::size_t x = 0; x < width; ++x) {
            PAVO_FUZZ_CHECK(row[x] < bitmap.palette.size());
        }
    }
}

// A decode's outcome: the bitmap, or the error's text (which holds the code).
struct Outcome {
    std::optional<Bitmap> bitmap;
    std::string error;
};

Outcome ConvertOutcome(JpegPicture& picture, const JpegPicture::ConvertOptions& options, Bitmap recycled = {})
{
    try {
        return { picture.Convert(options, std::move(recycled)), {} };
    } catch (const pavo::JpegError& error) {
        return { std::nullopt, error.what() };
    } catch (const pavo::TooManyScansError& error) {
        return { std::nullopt, error.what() };
    }
}

std::optional<Bitmap> TryConvert(JpegPicture& picture, bool quantize_all, Bitmap recycled = {})
{
    return ConvertOutcome(picture, JpegPicture::ConvertOptions { quantize_all }, std::move(recycled)).bitmap;
}

// The part of `whole` that a decode of `shown` is, row by row.
bool SameAsCut(const Bitmap& whole, const Bitmap& shown)
{
    if (shown.format != whole.format || shown.palette != whole.palette || shown.width > whole.width
        || shown.height > whole.height) {
        return false;
    }
    const std::size_t row_bytes
        = static_cast<std::size_t>(shown.width) * static_cast<std::size_t>(pavo::BytesPerPixel(shown.format));
    for (std::size_t y = 0; y < static_cast<std::size_t>(shown.height); ++y) {
        const std::uint8_t* a = shown.pixels.data() + y * static_cast<std::size_t>(shown.stride);
        const std::uint8_t* b = whole.pixels.data() + y * static_cast<std::size_t>(whole.stride);
        if (!std::equal(a, a + row_bytes, b)
            || !std::all_of(a + row_bytes, a + shown.stride, [](std::uint8_t v) { return v == 0; })) {
            return false;
        }
    }
    return true;
}

void CheckShownPart(JpegPicture& picture, bool quantize_all)
{
    const Outcome whole = ConvertOutcome(picture, JpegPicture::ConvertOptions { quantize_all });
    const int sizes[][2] = { { picture.width() / 2 + 1, picture.height() / 2 + 1 }, { 9, 3 } };
    for (const auto& size : sizes) {
        const Outcome part
            = ConvertOutcome(picture, JpegPicture::ConvertOptions { quantize_all, size[0], size[1] });
        PAVO_FUZZ_CHECK(part.error == whole.error);
        if (whole.bitmap) {
            PAVO_FUZZ_CHECK(part.bitmap && part.bitmap->width == std::min(size[0], whole.bitmap->width)
                && part.bitmap->height == std::min(size[1], whole.bitmap->height));
            PAVO_FUZZ_CHECK(part.bitmap->pixels.size()
                == static_cast<std::size_t>(part.bitmap->stride) * part.bitmap->height);
            PAVO_FUZZ_CHECK(SameAsCut(*whole.bitmap, *part.bitmap));
        }
    }
}

// What Load and Convert make of the input read from its file: the load's
// error, or the decode's outcome.
std::string LoadAndConvertFile(Bitmap* bitmap)
{
    JpegPicture picture;
    try {
        picture.Load(pavo::JpegFile(input_file, "input.jpg"));
    } catch (const pavo::JpegError& error) {
        return std::string("load: ") + error.what();
    }
    Outcome outcome = ConvertOutcome(picture, {});
    if (outcome.bitmap) {
        *bitmap = std::move(*outcome.bitmap);
    }
    return outcome.error;
}

// A bitmap of some other picture, given back for its memory: every field and
// byte of it is stale.
Bitmap StaleBitmap(std::size_t pixel_bytes, bool quantize_all)
{
    Bitmap stale;
    stale.width = 3;
    stale.height = 5;
    stale.stride = 12;
    stale.format = quantize_all ? Bitmap::Format::Xrgb32 : Bitmap::Format::Indexed8;
    stale.pixels.assign(pixel_bytes, 0xA5);
    stale.palette.assign(7, 0x12345678u);
    return stale;
}

void CheckConverted(JpegPicture& picture, bool quantize_all)
{
    const std::optional<Bitmap> bitmap = TryConvert(picture, quantize_all);
    if (!bitmap) {
        return;
    }
    CheckBitmap(*bitmap, picture, quantize_all);
    // Decoding into a recycled bitmap, larger (reused) or smaller or far
    // larger (both replaced) than needed, gives exactly what a fresh one does:
    // nothing of the old picture shows through. (Small pictures only, to keep
    // runs fast.)
    if (std::uint64_t { static_cast<std::uint32_t>(bitmap->width) }
            * static_cast<std::uint32_t>(bitmap->height)
        <= 65536) {
        const std::size_t size = bitmap->pixels.size();
        for (const std::size_t stale_size : { size / 2, size * 2, size * 8 + 7 }) {
            const std::optional<Bitmap> again
                = TryConvert(picture, quantize_all, StaleBitmap(stale_size, quantize_all));
            PAVO_FUZZ_CHECK(again);
            PAVO_FUZZ_CHECK(again->width == bitmap->width && again->height == bitmap->height
                && again->stride == bitmap->stride && again->format == bitmap->format);
            PAVO_FUZZ_CHECK(again->pixels == bitmap->pixels);
            PAVO_FUZZ_CHECK(again->palette == bitmap->palette);
            PAVO_FUZZ_CHECK(again->pixels.capacity() <= std::max(size * 2, stale_size));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* limit = std::getenv("PAVO_FUZZ_MAX_PIXELS")) {
        max_pixels = std::strtoull(limit, nullptr, 10);
    }
    known_picture = pavo::testing::SolidPicture(8, 4, { 10, 200, 30 });
    input_file = std::filesystem::temp_directory_path() / ("pavo_picture_fuzz_" + std::to_string(getpid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    JpegPicture picture;
    picture.Load(known_picture);
    try {
        picture.Load(std::vector<std::uint8_t>(data, data + size));
    } catch (const pavo::JpegError&) {
        // A header that does not read leaves the picture as it was.
        PAVO_FUZZ_CHECK(picture.width() == 8 && picture.height() == 4);
        const std::optional<Bitmap> bitmap = TryConvert(picture, false);
        PAVO_FUZZ_CHECK(bitmap && bitmap->width == 8 && bitmap->format == Bitmap::Format::Xrgb32);
        return 0;
    }

    if (size == 0) {
        PAVO_FUZZ_CHECK(picture.width() == 0 && picture.height() == 0);
        PAVO_FUZZ_CHECK(!TryConvert(picture, false) && !TryConvert(picture, true));
        return 0;
    }
    PAVO_FUZZ_CHECK(picture.width() > 0 && picture.height() > 0);
    const std::uint64_t width = static_cast<std::uint64_t>(picture.width());
    const std::uint64_t height = static_cast<std::uint64_t>(picture.height());
    // Anything larger was refused by Load, before taking pixel memory.
    PAVO_FUZZ_CHECK(width * height <= JpegPicture::kMaxPixels);
    if (width * height <= max_pixels) {
        CheckConverted(picture, false);
        CheckConverted(picture, true);
        CheckShownPart(picture, false);
        CheckShownPart(picture, true);
        pavo::testing::WriteBytes(input_file, std::vector<std::uint8_t>(data, data + size));
        Bitmap from_file;
        const std::string file_outcome = LoadAndConvertFile(&from_file);
        const Outcome in_memory = ConvertOutcome(picture, {});
        PAVO_FUZZ_CHECK(file_outcome == in_memory.error);
        PAVO_FUZZ_CHECK(in_memory.bitmap.has_value() == file_outcome.empty());
        if (in_memory.bitmap) {
            PAVO_FUZZ_CHECK(from_file.pixels == in_memory.bitmap->pixels
                && from_file.width == in_memory.bitmap->width
                && from_file.palette == in_memory.bitmap->palette);
        }
        std::filesystem::remove(input_file);
    }
    return 0;
}
