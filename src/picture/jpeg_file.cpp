/*
 * Reads a picture file only as far as its end-of-image marker. ReadJpegFile shows the growing
 * buffer to one JpegEndScanner, which resumes from its saved state and offset instead of walking
 * the file again. The offset counts from the file's start and no pointer is kept, so the buffer
 * may move between calls.
 */
#include "picture/jpeg_file.h"

#include "core/story_files.h"
#include "picture/jpeg_decompressor.h"
#include "picture/jpeg_picture.h"

#include <cstring>

namespace pavo {
namespace {

constexpr std::uint8_t kMarkerStart = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kTemporary = 0x01;

bool IsRestart(std::uint8_t code)
{
    return code >= 0xD0 && code <= 0xD7;
}

} // namespace

std::optional<std::size_t> JpegEndScanner::Scan(const std::uint8_t* bytes, std::size_t size)
{
    for (;;) {
        switch (state_) {
        case State::NotJpeg:
            return std::nullopt;
        case State::Start:
            if (size < 2) {
                return std::nullopt;
            }
            // libjpeg wants the start-of-image marker as the file's first bytes.
            state_ = bytes[0] == kMarkerStart && bytes[1] == kStartOfImage ? State::Marker : State::NotJpeg;
            at_ = 2;
            break;
        case State::Marker: {
            // Bytes before the marker are skipped, as are fill bytes 0xFF and
            // a 0xFF 0x00 pair.
            while (at_ < size && bytes[at_] != kMarkerStart) {
                ++at_;
            }
            while (at_ + 1 < size && bytes[at_ + 1] == kMarkerStart) {
                ++at_;
            }
            // The code byte has not arrived yet; at_ stays on the 0xFF so that the next call
            // resumes there.
            if (at_ + 1 >= size) {
                return std::nullopt;
            }
            const std::uint8_t code = bytes[at_ + 1];
            if (code == kEndOfImage) {
                return at_ + 2;
            }
            if (code == 0 || code == kStartOfImage || code == kTemporary || IsRestart(code)) {
                at_ += 2; // no length follows
                break;
            }
            if (at_ + 3 >= size) {
                return std::nullopt;
            }
            // The big-endian length counts its own two bytes but not the marker's. With FF E0 00
            // 10 at offset 2, length is 16 and at_ becomes 20. Jumping the segment whole also
            // passes over an end-of-image marker inside it, as in an embedded thumbnail.
            const std::size_t length = std::size_t { bytes[at_ + 2] } << 8 | bytes[at_ + 3];
            at_ += 2 + length;
            if (code == kStartOfScan) {
                state_ = State::ScanData;
            }
            break;
        }
        case State::ScanData: {
            // Within scan data every 0xFF byte is followed by 0x00, a fill
            // byte or a restart marker; anything else is the next marker.
            for (;;) {
                // A segment's length can carry at_ past the bytes received; without this test,
                // size - at_ would wrap around.
                if (at_ >= size) {
                    return std::nullopt;
                }
                const void* found = std::memchr(bytes + at_, kMarkerStart, size - at_);
                if (found == nullptr) {
                    at_ = size;
                    return std::nullopt;
                }
                at_ = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes);
                if (at_ + 1 >= size) {
                    return std::nullopt;
                }
                const std::uint8_t next = bytes[at_ + 1];
                // Steps one byte only, since the second 0xFF may itself begin a marker, as in FF
                // FF D9.
                if (next == kMarkerStart) {
                    ++at_;
                } else if (next == 0 || IsRestart(next)) {
                    at_ += 2;
                } else {
                    // at_ stays on the 0xFF for the Marker state to read its code; the break
                    // leaves only the inner loop.
                    state_ = State::Marker;
                    break;
                }
            }
            break;
        }
        }
    }
}

std::vector<std::uint8_t> ReadJpegFile(
    const std::filesystem::path& file, const std::string& shown_name, const std::atomic<bool>* cancel)
{
    // Lives outside the callback because each call continues from where the previous one stopped.
    JpegEndScanner scanner;
    return ReadFileBytesUntil(
        file, shown_name, JpegPicture::kMaxFileBytes, [&](const std::vector<std::uint8_t>& bytes) {
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                throw DecodeCancelled();
            }
            return scanner.Scan(bytes.data(), bytes.size());
        });
}

} // namespace pavo
