#include "picture/jpeg_file.h"
#include "picture/jpeg_picture.h"
#include "support/jpeg_writer.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace pavo {
namespace {

using testing::Bytes;
using testing::CompressOptions;
using testing::Rgb;
using testing::RgbPicture;

Bytes Picture(const CompressOptions& options = {})
{
    return RgbPicture(
        48, 32,
        [](int x, int y) {
            return Rgb { x * 5, y * 7, (x * y) & 255 };
        },
        options);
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

struct EndCase {
    const char* name;
    std::function<Bytes()> picture; // a whole picture, ending with its end-of-image marker
    Bytes after; // what follows it in the file
};

class JpegEnd : public ::testing::TestWithParam<EndCase> { };

// The end is found just past the picture's own end-of-image marker, whatever
// follows it, and fed in any pieces.
TEST_P(JpegEnd, IsFoundJustPastTheEndOfImageMarker)
{
    const Bytes picture = GetParam().picture();
    Bytes file = picture;
    file.insert(file.end(), GetParam().after.begin(), GetParam().after.end());
    JpegEndScanner whole;
    EXPECT_EQ(whole.Scan(file.data(), file.size()), picture.size());
    for (std::size_t piece : { std::size_t { 1 }, std::size_t { 7 }, std::size_t { 1000 } }) {
        JpegEndScanner scanner;
        std::optional<std::size_t> end;
        for (std::size_t size = piece; !end && size < file.size() + piece; size += piece) {
            end = scanner.Scan(file.data(), std::min(size, file.size()));
        }
        EXPECT_EQ(end, picture.size()) << "pieces of " << piece;
    }
    // The picture decodes from what is kept exactly as from the whole file.
    JpegPicture kept;
    kept.Load(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(picture.size())));
    JpegPicture all;
    all.Load(file);
    EXPECT_EQ(kept.Convert().pixels, all.Convert().pixels);
}

const Bytes kZeros(5000, 0);

INSTANTIATE_TEST_SUITE_P(Cases, JpegEnd,
    ::testing::Values(EndCase { "baseline_then_zeros", [] { return Picture(); }, kZeros },
        EndCase { "baseline_then_another_picture", [] { return Picture(); }, Picture() },
        EndCase { "progressive",
            [] {
                CompressOptions options;
                options.progressive = true;
                return Picture(options);
            },
            kZeros },
        EndCase { "restart_markers",
            [] {
                CompressOptions options;
                options.restart_rows = 1;
                return Picture(options);
            },
            kZeros },
        EndCase { "arithmetic",
            [] {
                CompressOptions options;
                options.arithmetic = true;
                return Picture(options);
            },
            kZeros },
        // A comment that holds the end-of-image marker's bytes: a segment is
        // skipped by its length, as the decoder skips it.
        EndCase { "marker_bytes_inside_a_comment",
            [] {
                return WithSegment(Picture(), { 0xFF, 0xFE, 0x00, 0x06, 0xFF, 0xD9, 0xFF, 0xD9 });
            },
            kZeros },
        // Bytes between segments and fill bytes before a marker are passed over.
        EndCase { "stray_bytes_and_fill_before_a_marker",
            [] {
                return WithSegment(Picture(), { 0x12, 0x34, 0xFF, 0x00, 0xFF, 0xFF });
            },
            kZeros }),
    [](const auto& info) { return info.param.name; });

TEST(JpegEnd, IsNotFoundInWhatIsNoJpegOrStopsEarly)
{
    const std::string text = "not a picture \xFF\xD9 at all";
    JpegEndScanner scanner;
    EXPECT_EQ(scanner.Scan(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), std::nullopt);
    const Bytes picture = Picture();
    for (std::size_t cut : { std::size_t { 1 }, std::size_t { 2 }, picture.size() / 2, picture.size() - 1 }) {
        JpegEndScanner cut_scanner;
        EXPECT_EQ(cut_scanner.Scan(picture.data(), cut), std::nullopt) << "cut at " << cut;
    }
}

// A picture padded with 400 MB of zeros (a sparse file, no disk taken) reads
// as the picture alone.
TEST(JpegFile, APaddedPictureIsReadUpToItsEndOnly)
{
    const std::filesystem::path file
        = std::filesystem::temp_directory_path() / ("pavo_padded_" + std::to_string(getpid()) + ".jpg");
    const Bytes picture = Picture();
    testing::WriteBytes(file, picture);
    std::filesystem::resize_file(file, 400'000'000);
    EXPECT_EQ(ReadJpegFile(file, "padded.jpg"), picture);
    // A read whose result is no longer wanted stops before its next chunk.
    const std::atomic<bool> stop { true };
    EXPECT_THROW(ReadJpegFile(file, "padded.jpg", &stop), DecodeCancelled);
    std::filesystem::remove(file);
}

} // namespace
} // namespace pavo
