#include "music/sound_bytes_reading.h"
#include "music/sound_format_checks.h"

#include <string>
#include <vector>

namespace pavo {

using namespace sound_bytes;

namespace {

// A file of more metadata blocks than this is refused: each is a seek.
constexpr int kMaxFlacMetadataBlocks = 1024;

constexpr std::uint8_t kVorbisCommentBlock = 4;

// The FLAC library hands an empty comment on as no string at all, and the
// mixer copies each comment as a string: an empty one crashes it. The
// comments are read as far as they fit in the block (the library refuses
// the rest).
void CheckVorbisComments(Bytes block)
{
    if (block.size() < 8)
        return;
    const std::uint64_t vendor = LittleEndian32(block, 0);
    if (vendor > block.size() - 8)
        return;
    std::size_t at = 4 + static_cast<std::size_t>(vendor);
    const std::uint32_t count = LittleEndian32(block, at);
    at += 4;
    for (std::uint32_t i = 0; i < count && block.size() - at >= 4; ++i) {
        const std::uint32_t length = LittleEndian32(block, at);
        if (length == 0)
            throw SoundContentError("FLAC VORBIS_COMMENT block holds an empty comment");
        if (length > block.size() - at - 4)
            return;
        at += 4 + length;
    }
}

// Where the first audio frame begins: after the last metadata block.
std::uint64_t FirstFrameOffset(SoundBytes& file)
{
    std::uint64_t pos = 4;
    for (int block = 0; block < kMaxFlacMetadataBlocks; ++block) {
        const std::vector<std::uint8_t> header = file.Read(pos, 4);
        if (header.size() < 4)
            throw SoundContentError("FLAC metadata block is cut off by the end of the file");
        const std::uint32_t length = BigEndian32(header, 0) & 0xFFFFFF;
        if ((header[0] & 0x7F) == kVorbisCommentBlock)
            CheckVorbisComments(file.Read(pos + 4, length));
        pos += 4 + length;
        if (header[0] & 0x80)
            return pos;
    }
    throw SoundContentError(
        "FLAC file has more than " + std::to_string(kMaxFlacMetadataBlocks) + " metadata blocks");
}

// The channel count a frame header's channel assignment stands for (0 for a
// reserved assignment), and its sample size in bits (0: the STREAMINFO's).
std::uint32_t FrameChannels(std::uint8_t assignment)
{
    return assignment <= 7 ? assignment + 1u : assignment <= 10 ? 2u : 0u;
}

std::uint32_t FrameBits(std::uint8_t code)
{
    constexpr std::uint32_t kBits[] = { 0, 8, 12, 0, 16, 20, 24, 32 };
    return kBits[code & 7];
}

// The mixer's FLAC decoder sizes its output by STREAMINFO and copies each
// frame's channels into it: a frame of other channels or sample size than
// the stream's makes it read or write past its buffers.
void CheckFirstFrame(SoundBytes& file, std::uint64_t at, std::uint32_t channels, std::uint32_t bits)
{
    const std::vector<std::uint8_t> frame = file.Read(at, 4);
    if (frame.size() < 4 || frame[0] != 0xFF || (frame[1] & 0xFE) != 0xF8)
        throw SoundContentError("FLAC file has no audio frame after its metadata");
    const std::uint32_t frame_channels = FrameChannels(frame[3] >> 4);
    if (frame_channels != channels)
        throw SoundContentError("FLAC frame holds " + std::to_string(frame_channels)
            + " channels where its STREAMINFO says " + std::to_string(channels));
    const std::uint32_t frame_bits = FrameBits(frame[3] >> 1);
    if (((frame[3] >> 1) & 7) == 3 || (frame_bits != 0 && frame_bits != bits))
        throw SoundContentError(
            "FLAC frame's sample size differs from its STREAMINFO's " + std::to_string(bits) + " bits");
}

} // namespace

// FLAC begins with its STREAMINFO block: block sizes, sample rate, channels,
// sample size; the first audio frame must agree with it.
SoundContent CheckFlac(SoundBytes& file)
{
    const std::vector<std::uint8_t> head = file.Read(0, 8 + 34);
    const Bytes bytes(head);
    ExpectFormat(HasAt(bytes, 0, "fLaC"), "FLAC");
    if (bytes.size() < 42 || (bytes[4] & 0x7F) != 0 || (BigEndian32(bytes, 4) & 0xFFFFFF) != 34)
        throw SoundContentError("FLAC file does not begin with a STREAMINFO block");
    const Bytes info = bytes.subspan(8);
    const std::uint32_t min_block = BigEndian16(info, 0);
    const std::uint32_t max_block = BigEndian16(info, 2);
    if (min_block < 16 || max_block < min_block)
        throw SoundContentError("FLAC STREAMINFO says blocks of " + std::to_string(min_block) + " to "
            + std::to_string(max_block)
            + " samples; the smallest must be at least 16 and no larger than the largest");
    const std::uint32_t rate = BigEndian32(info, 10) >> 12;
    const std::uint32_t channels = ((info[12] >> 1) & 7) + 1;
    CheckChannelsAndRate("FLAC STREAMINFO", channels, rate);
    const std::uint32_t bits = ((info[12] & 1u) << 4 | info[13] >> 4) + 1;
    const std::uint64_t samples = std::uint64_t { info[13] & 0x0Fu } << 32 | BigEndian32(info, 14);
    const std::uint64_t first_frame = FirstFrameOffset(file);
    // A stream that says it holds no samples and has no frames is a sound of
    // length 0.
    if (samples == 0 && first_frame >= file.Size())
        return { 0, static_cast<std::size_t>(file.Size()), 0, {} };
    CheckFirstFrame(file, first_frame, channels, bits);
    return { 0, static_cast<std::size_t>(file.Size()), {}, {} };
}

} // namespace pavo
