#include "music/sound_bytes_reading.h"
#include "music/sound_format_checks.h"

#include <string>
#include <vector>

namespace pavo {

using namespace sound_bytes;

namespace {

// The Vorbis decoder reads the headers of every link of a chained Ogg file
// when it opens it, and keeps them: 20,000 links take seconds and hundreds of
// megabytes. More links than this are refused.
constexpr std::size_t kMaxOggLinks = 100;

// Counts the streams that begin in the file (pages with the
// beginning-of-stream flag), page by page, reading the file in large pieces;
// stops at the first byte that does not begin a page, where the decoder
// would stop looking too, or once more than kMaxOggLinks begin.
std::size_t OggLinks(SoundBytes& file)
{
    constexpr std::size_t kPiece = 256 * 1024;
    std::vector<std::uint8_t> piece;
    std::uint64_t piece_at = 0;
    std::size_t links = 0;
    for (std::uint64_t pos = 0; pos < file.Size() && links <= kMaxOggLinks;) {
        if (pos < piece_at || pos + 27 + 255 > piece_at + piece.size()) {
            piece = file.Read(pos, kPiece);
            piece_at = pos;
        }
        const Bytes bytes(piece);
        const std::size_t at = static_cast<std::size_t>(pos - piece_at);
        if (!HasAt(bytes, at, "OggS") || bytes.size() - at < 27 || bytes.size() - at < 27u + bytes[at + 26])
            break;
        std::uint64_t body = 0;
        for (std::size_t i = 0; i < bytes[at + 26]; ++i)
            body += bytes[at + 27 + i];
        if (bytes[at + 5] & 0x02)
            ++links;
        pos += 27u + bytes[at + 26] + body;
    }
    return links;
}

} // namespace

// The first Ogg page must begin a Vorbis stream: its identification header
// gives the channels and sample rate the decoder divides by.
SoundContent CheckOgg(SoundBytes& file)
{
    const std::vector<std::uint8_t> page = file.Read(0, 27 + 255 + 30);
    const Bytes bytes(page);
    ExpectFormat(HasAt(bytes, 0, "OggS"), "Ogg");
    if (bytes.size() < 27 || bytes[4] != 0 || bytes.size() < 27u + bytes[26])
        throw SoundContentError("Ogg first page header is broken");
    const std::size_t packet = 27u + bytes[26];
    if (!HasAt(bytes, packet, "\x01vorbis") || bytes.size() - packet < 30)
        throw SoundContentError("Ogg stream is not Vorbis");
    const Bytes header = bytes.subspan(packet, 30);
    if (LittleEndian32(header, 7) != 0)
        throw SoundContentError("Vorbis version is not 0");
    CheckChannelsAndRate("Vorbis header", header[11], LittleEndian32(header, 12));
    const int small_block = header[28] & 0x0F;
    const int large_block = header[28] >> 4;
    if (small_block < 6 || large_block > 13 || small_block > large_block || (header[29] & 1) == 0)
        throw SoundContentError("Vorbis header has broken block sizes or framing bit");
    if (OggLinks(file) > kMaxOggLinks)
        throw SoundContentError("Ogg file chains more than " + std::to_string(kMaxOggLinks)
            + " streams, which take too long to open");
    return { 0, static_cast<std::size_t>(file.Size()), {}, {} };
}

} // namespace pavo
