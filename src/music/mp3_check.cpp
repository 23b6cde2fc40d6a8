#include "music/sound_bytes_reading.h"
#include "music/sound_format_checks.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace pavo {

using namespace sound_bytes;

namespace {

// An MPEG audio frame header: sync bits, no reserved version, layer,
// bitrate or sample rate.
bool IsMpegFrameHeader(Bytes bytes)
{
    if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return false;
    const int version = (bytes[1] >> 3) & 3;
    const int layer = (bytes[1] >> 1) & 3;
    const int bitrate = bytes[2] >> 4;
    const int sample_rate = (bytes[2] >> 2) & 3;
    return version != 1 && layer != 0 && bitrate != 15 && sample_rate != 3;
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
    ExpectFormat(HasAt(head, 0, "ID3") || IsMpegFrameHeader(head), "MP3");
    std::uint64_t pos = 0;
    while (pos < size) {
        const std::optional<std::uint64_t> tag = Id3TagSize(file.Read(pos, 10));
        if (!tag)
            break;
        if (*tag > size - pos)
            throw SoundContentError("MP3 ID3 tag runs past the end of the file");
        pos += *tag;
    }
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
    if (!IsMpegFrameHeader(file.Read(pos, 4)))
        throw SoundContentError("MP3 file has no MPEG audio frame after its tags");
    return { 0, static_cast<std::size_t>(size), {}, {} };
}

} // namespace pavo
