#include "core/program_errors.h"
#include "core/story_files.h"
#include "picture/jpeg_file.h"
#include "picture/jpeg_picture.h"
#include "support/jpeg_writer.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <jerror.h>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace pavo {
namespace {

using testing::Bytes;
using testing::CompressOptions;
using testing::Rgb;
using testing::RgbPicture;

Bytes Picture(int width = 48, int height = 32, const CompressOptions& options = {})
{
    return RgbPicture(
        width, height,
        [](int x, int y) {
            return Rgb { x * 5, y * 7, (x * y) & 255 };
        },
        options);
}

// Noise compresses badly: a picture of this size is several chunks of file.
Bytes NoisyPicture(int width, int height, const CompressOptions& options = {})
{
    std::mt19937 random(7);
    return RgbPicture(
        width, height,
        [&random](int, int) {
            return Rgb { static_cast<int>(random() & 255), static_cast<int>(random() & 255),
                static_cast<int>(random() & 255) };
        },
        options);
}

CompressOptions Progressive()
{
    CompressOptions options;
    options.progressive = true;
    return options;
}

// `jpeg` with `segment` (a whole marker segment) put right after its
// start-of-image marker.
Bytes WithSegment(const Bytes& jpeg, const Bytes& segment)
{
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// An application segment of `length` bytes that the decoder passes over.
Bytes ApplicationSegment(std::size_t length)
{
    Bytes segment { 0xFF, 0xE9, static_cast<std::uint8_t>((length + 2) >> 8),
        static_cast<std::uint8_t>((length + 2) & 0xFF) };
    segment.resize(segment.size() + length, 0xD9); // marker-like bytes, skipped unread
    return segment;
}

// Every kind of segment a picture may hold fits in one: a segment is at
// most 65535 bytes long, more than one chunk with its neighbours.
Bytes WithBigSegments(const Bytes& jpeg)
{
    return WithSegment(WithSegment(jpeg, ApplicationSegment(65533)), ApplicationSegment(40000));
}

// What the process has read from files so far, when the system counts it.
std::optional<std::uint64_t> BytesReadByThisProcess()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return std::nullopt;
}

class PictureFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("pavo_jpeg_file_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path Write(const Bytes& bytes)
    {
        const std::filesystem::path file = folder_ / "picture.jpg";
        testing::WriteBytes(file, bytes);
        return file;
    }
    // The decode of the file, as a page does it, whole and of a shown part.
    static Bitmap Decode(const std::filesystem::path& file, JpegPicture::ConvertOptions options = {})
    {
        JpegPicture picture;
        picture.Load(JpegFile(file, "data\\picture.jpg"));
        return picture.Convert(options);
    }
    static Bitmap DecodeInMemory(const Bytes& bytes, JpegPicture::ConvertOptions options = {})
    {
        JpegPicture picture;
        picture.Load(bytes);
        return picture.Convert(options);
    }
    static int ConvertErrorCode(JpegPicture& picture)
    {
        try {
            (void)picture.Convert();
        } catch (const JpegError& error) {
            return error.code();
        }
        return 0;
    }

    std::filesystem::path folder_;
};

struct FileCase {
    const char* name;
    std::function<Bytes()> picture;
};

class PictureFileCase : public PictureFile, public ::testing::WithParamInterface<FileCase> { };

// Read a chunk at a time as the decoder asks, a picture decodes exactly as
// from its bytes in memory: pictures of one chunk and of many, of one scan
// and of many, with segments passed over that lie across chunks.
TEST_P(PictureFileCase, DecodesAsItsBytesInMemory)
{
    const Bytes bytes = GetParam().picture();
    const std::filesystem::path file = Write(bytes);
    EXPECT_EQ(Decode(file).pixels, DecodeInMemory(bytes).pixels);
    JpegPicture::ConvertOptions shown;
    shown.shown_width = 40;
    shown.shown_height = 20;
    EXPECT_EQ(Decode(file, shown).pixels, DecodeInMemory(bytes, shown).pixels);
    shown.quantize_all = true;
    EXPECT_EQ(Decode(file, shown).pixels, DecodeInMemory(bytes, shown).pixels);
}

// Whatever follows the end-of-image marker, even 400 MB of it (a sparse
// file: no disk taken), the picture decodes as the picture alone, and the
// decoder reads no further than the picture: not a megabyte of the padding.
TEST_P(PictureFileCase, PaddedFarBeyondItsEndDecodesAsThePictureAloneWithoutReadingThePadding)
{
    const Bytes bytes = GetParam().picture();
    Bytes padded = bytes;
    const Bytes another = Picture(16, 16);
    padded.insert(padded.end(), another.begin(), another.end());
    const std::filesystem::path file = Write(padded);
    std::filesystem::resize_file(file, 400'000'000);
    ASSERT_LE(std::filesystem::file_size(file), JpegPicture::kMaxFileBytes);

    const std::optional<std::uint64_t> before = BytesReadByThisProcess();
    JpegPicture picture;
    picture.Load(JpegFile(file, "data\\picture.jpg"));
    const Bitmap bitmap = picture.Convert();
    const std::optional<std::uint64_t> after = BytesReadByThisProcess();

    EXPECT_EQ(bitmap.pixels, DecodeInMemory(bytes).pixels);
    if (before && after) {
        EXPECT_LT(*after - *before, bytes.size() * 2 + (std::uint64_t { 1 } << 20));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PictureFileCase,
    ::testing::Values(FileCase { "small", [] { return Picture(); } },
        FileCase { "several_chunks", [] { return NoisyPicture(640, 480); } },
        FileCase { "progressive_several_chunks", [] { return NoisyPicture(640, 480, Progressive()); } },
        FileCase { "restart_markers",
            [] {
                CompressOptions options;
                options.restart_rows = 1;
                return Picture(48, 32, options);
            } },
        FileCase { "arithmetic",
            [] {
                CompressOptions options;
                options.arithmetic = true;
                return Picture(48, 32, options);
            } },
        FileCase { "segments_across_chunks", [] { return WithBigSegments(Picture()); } },
        FileCase { "progressive_after_segments_across_chunks",
            [] { return WithBigSegments(NoisyPicture(640, 480, Progressive())); } },
        // A comment that holds the end-of-image marker's bytes does not end
        // the picture.
        FileCase { "marker_bytes_inside_a_comment",
            [] {
                return WithSegment(Picture(), { 0xFF, 0xFE, 0x00, 0x06, 0xFF, 0xD9, 0xFF, 0xD9 });
            } }),
    [](const auto& info) { return info.param.name; });

// A file that stops early, or that became shorter after it was opened, is
// ended with an end-of-image marker as the same bytes in memory are.
TEST_F(PictureFile, AFileThatStopsEarlyDecodesAsTheSameBytesInMemory)
{
    for (const Bytes& whole : { NoisyPicture(640, 480), NoisyPicture(640, 480, Progressive()) }) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 2 / 3));
        EXPECT_EQ(Decode(Write(cut)).pixels, DecodeInMemory(cut).pixels);

        const std::filesystem::path file = Write(whole);
        JpegPicture picture;
        picture.Load(JpegFile(file, "data\\picture.jpg"));
        std::filesystem::resize_file(file, cut.size());
        EXPECT_EQ(picture.Convert().pixels, DecodeInMemory(cut).pixels);
    }
}

// An empty file loads, and fails at Convert as the decoder's own fault.
TEST_F(PictureFile, AnEmptyFileLoadsAndFailsAtConvert)
{
    const std::filesystem::path file = Write({});
    JpegPicture picture;
    picture.Load(Picture(8, 8));
    ASSERT_NO_THROW(picture.Load(JpegFile(file, "data\\picture.jpg")));
    EXPECT_EQ(picture.width(), 0);
    EXPECT_EQ(ConvertErrorCode(picture), JERR_INPUT_EMPTY);
    try {
        (void)picture.Convert();
    } catch (const JpegError& error) {
        EXPECT_EQ(std::string(error.what()), "JPEG エラー #" + std::to_string(JERR_INPUT_EMPTY));
    }
    // Emptied after it was opened, a file gives no byte at all: the same fault.
    const std::filesystem::path emptied = Write(Picture());
    JpegPicture loaded;
    loaded.Load(JpegFile(emptied, "data\\picture.jpg"));
    std::filesystem::resize_file(emptied, 0);
    EXPECT_EQ(ConvertErrorCode(loaded), JERR_INPUT_EMPTY);
}

// A file that is no JPEG fails at Load as its bytes in memory do, and leaves
// the picture loaded before.
TEST_F(PictureFile, AFileThatIsNoJpegFailsAtLoadAndKeepsThePictureBefore)
{
    JpegPicture picture;
    picture.Load(JpegFile(Write(Picture(20, 10)), "data\\picture.jpg"));
    const std::string text = "not a picture";
    const std::filesystem::path other = folder_ / "text.jpg";
    testing::WriteBytes(other, Bytes(text.begin(), text.end()));
    try {
        picture.Load(JpegFile(other, "data\\text.jpg"));
        FAIL() << "text loaded";
    } catch (const JpegError& error) {
        EXPECT_EQ(error.code(), JERR_NO_SOI);
    }
    EXPECT_EQ(picture.width(), 20);
    EXPECT_EQ(picture.Convert().width, 20);
}

TEST_F(PictureFile, OneThatCannotBeOpenedIsNamedAsShown)
{
    for (const std::filesystem::path& file : { folder_ / "missing.jpg", folder_ }) {
        try {
            JpegFile opened(file, "data\\missing.jpg");
            FAIL() << file << " opened";
        } catch (const FileOpenError& error) {
            EXPECT_EQ(std::string(error.what()), "ファイル data\\missing.jpg は開けません");
        }
    }
}

// Refused by the size the file system reports, before a byte is read.
TEST_F(PictureFile, OneLargerThanAnyPictureIsRefusedUnread)
{
    const std::filesystem::path file = Write(Picture());
    std::filesystem::resize_file(file, JpegPicture::kMaxFileBytes + 1);
    const std::optional<std::uint64_t> before = BytesReadByThisProcess();
    EXPECT_THROW(JpegFile(file, "data\\picture.jpg"), FileTooLargeError);
    const std::optional<std::uint64_t> after = BytesReadByThisProcess();
    if (before && after) {
        EXPECT_LT(*after - *before, std::uint64_t { 1 } << 20);
    }
    std::filesystem::resize_file(file, JpegPicture::kMaxFileBytes);
    EXPECT_NO_THROW(JpegFile(file, "data\\picture.jpg"));
}

} // namespace
} // namespace pavo
