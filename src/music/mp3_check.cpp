#include "music/sound_bytes_reading.h"
#include "music/sound_format_checks.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace pavo {

using namespace sound_bytes;

namespace {

// The decoder looks this far past the ID3 tags for a frame that is followed
// by another where it ends (a frame of its own, not bytes that only look like
// one); past it, or at the end of the file, it gives up with a message on
// standard error.
constexpr std::uint64_t kMaxBytesBeforeFrames = 64 * 1024;
// The longest frame a header can give (MPEG-2.5 layer II at 160 kbit/s and
// 8 kHz, padded), and the longest free-format frame looked for, with room to
// spare over the decoder's own limit.
constexpr std::size_t kMaxFrameBytes = 2881;
constexpr std::size_t kMaxFreeFormatFrameBytes = 4096;

// An MPEG audio frame header, as far as the decoder needs it to find the
// next frame.
struct FrameHeader {
    int version = 0; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    int layer = 0; // 1, 2 or 3
    int bitrate_index = 0; // 0: free format, the frame's length not told
    int sample_rate_index = 0;
    bool padded = false;
    bool mono = false;
};

// The header at `at`: sync bits, no reserved version, layer, bitrate or
// sample rate.
std::optional<FrameHeader> FrameHeaderAt(Bytes bytes, std::size_t at)
{
    if (at > bytes.size() || bytes.size() - at < 4 || bytes[at] != 0xFF || (bytes[at + 1] & 0xE0) != 0xE0)
        return std::nullopt;
    FrameHeader header;
    header.version = (bytes[at + 1] >> 3) & 3;
    header.layer = 4 - ((bytes[at + 1] >> 1) & 3);
    header.bitrate_index = bytes[at + 2] >> 4;
    header.sample_rate_index = (bytes[at + 2] >> 2) & 3;
    header.padded = ((bytes[at + 2] >> 1) & 1) != 0;
    header.mono = (bytes[at + 3] >> 6) == 3;
    if (header.version == 1 || header.layer == 4 || header.bitrate_index == 15
        || header.sample_rate_index == 3)
        return std::nullopt;
    return header;
}

// The decoder takes two frames for a stream only when they agree on these;
// the bitrate and the stereo mode may change from frame to frame.
bool SameStream(const FrameHeader& a, const FrameHeader& b)
{
    return a.version == b.version && a.layer == b.layer && a.sample_rate_index == b.sample_rate_index
        && a.mono == b.mono;
}

// The frame's length in bytes, header included; 0 for free format.
std::size_t FrameLength(const FrameHeader& header)
{
    static constexpr std::array<std::array<int, 15>, 5> kKbits { {
        { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 }, // MPEG-1 layer I
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 }, // MPEG-1 layer II
        { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 }, // MPEG-1 layer III
        { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 }, // MPEG-2 and 2.5 layer I
        { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 }, // MPEG-2 and 2.5 layers II, III
    } };
    static constexpr std::array<int, 3> kMpeg1Hz { 44100, 48000, 32000 };
    const bool mpeg1 = header.version == 3;
    const int table = mpeg1 ? header.layer - 1 : (header.layer == 1 ? 3 : 4);
    const std::size_t bits_per_second
        = static_cast<std::size_t>(
              kKbits[static_cast<std::size_t>(table)][static_cast<std::size_t>(header.bitrate_index)])
        * 1000;
    const std::size_t hz
        = static_cast<std::size_t>(kMpeg1Hz[static_cast<std::size_t>(header.sample_rate_index)]) >> (mpeg1 ? 0
                  : header.version == 2                                                                    ? 1
                                        : 2);
    const std::size_t padding = header.padded ? 1 : 0;
    if (header.layer == 1)
        return (12 * bits_per_second / hz + padding) * 4;
    const std::size_t slots = header.layer == 3 && !mpeg1 ? 72 : 144;
    return slots * bits_per_second / hz + padding;
}

// Whether the frame at `at` is followed by another of its stream where it
// ends; for a free-format frame, by another free-format one within the
// longest such frame.
bool FollowedByFrame(Bytes bytes, std::size_t at, const FrameHeader& header)
{
    const auto same = [&](std::size_t next) {
        const std::optional<FrameHeader> following = FrameHeaderAt(bytes, next);
        return following && SameStream(header, *following)
            && (header.bitrate_index != 0 || following->bitrate_index == 0);
    };
    if (header.bitrate_index != 0)
        return same(at + FrameLength(header));
    for (std::size_t next = at + 4; next <= at + kMaxFreeFormatFrameBytes && next < bytes.size(); ++next) {
        if (same(next))
            return true;
    }
    return false;
}

// The size of the ID3v2 tag at the start of `bytes` (header and footer
// included), or nothing when there is none.
std::optional<std::uint64_t> Id3TagSize(Bytes bytes)
{
    if (bytes.size() < 10 || !HasAt(bytes, 0, "ID3"))
        return std::nullopt;
    std::uint64_t size = 0;
    for (std::size_t i = 6; i < 10; ++i) {
        if (bytes[i] & 0x80)
            throw SoundContentError("MP3 ID3 tag size has a byte with its top bit set");
        size = size << 7 | bytes[i];
    }
    const bool footer = (bytes[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

} // namespace

// The MP3 decoder skips ID3 tags and looks for frames after them. A file of
// tags alone (an ID3v1 tag may close it) holds a sound of length 0.
SoundContent CheckMp3(SoundBytes& file)
{
    const std::uint64_t size = file.Size();
    const std::vector<std::uint8_t> head = file.Read(0, 10);
    ExpectFormat(HasAt(head, 0, "ID3") || FrameHeaderAt(head, 0), "MP3");
    std::uint64_t pos = 0;
    while (pos < size) {
        const std::optional<std::uint64_t> tag = Id3TagSize(file.Read(pos, 10));
        if (!tag)
            break;
        if (*tag > size - pos)
            throw SoundContentError("MP3 ID3 tag runs past the end of the file");
        pos += *tag;
    }
    const std::uint64_t tags_end = pos;
    // Some writers pad the tag with zeros it does not count.
    for (bool zeros = pos > 0; zeros && pos < size;) {
        const std::vector<std::uint8_t> piece = file.Read(pos, 64 * 1024);
        const auto nonzero = std::find_if(piece.begin(), piece.end(), [](std::uint8_t b) { return b != 0; });
        zeros = nonzero == piece.end() && !piece.empty();
        pos += static_cast<std::uint64_t>(nonzero - piece.begin());
    }
    const std::uint64_t rest = size - pos;
    if (rest == 0 || (rest == 128 && HasAt(file.Read(pos, 3), 0, "TAG")))
        return { 0, static_cast<std::size_t>(size), 0, {} };
    if (!FrameHeaderAt(file.Read(pos, 4), 0))
        throw SoundContentError("MP3 file has no MPEG audio frame after its tags");
    // Only a file with frames reaches the mixer, whose reader reads its tag.
    CheckId3v2TextFrames(file);
    // The first frame may be bytes that only look like a header: the
    // decoder then looks on, byte by byte.
    const std::uint64_t last_start = tags_end + kMaxBytesBeforeFrames;
    if (pos <= last_start) {
        const std::vector<std::uint8_t> window = file.Read(pos,
            static_cast<std::size_t>(last_start - pos) + std::max(kMaxFrameBytes, kMaxFreeFormatFrameBytes)
                + 4);
        for (std::size_t at = 0; at <= last_start - pos && at < window.size(); ++at) {
            const std::optional<FrameHeader> header = FrameHeaderAt(window, at);
            if (header && FollowedByFrame(window, at, *header))
                return { 0, static_cast<std::size_t>(size), {}, {} };
        }
    }
    throw SoundContentError("MP3 file has no MPEG audio frame followed by another where it ends, within "
        + std::to_string(kMaxBytesBeforeFrames) + " bytes after its tags");
}

} // namespace pavo
