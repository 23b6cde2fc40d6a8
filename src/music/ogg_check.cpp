#include "music/sound_bytes_reading.h"
#include "music/sound_format_checks.h"

#include <vector>

namespace pavo {

using namespace sound_bytes;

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
    return { 0, static_cast<std::size_t>(file.Size()), {}, {} };
}

} // namespace pavo
