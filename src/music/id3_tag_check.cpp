#include "music/sound_bytes_reading.h"
#include "music/sound_format_checks.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace pavo {

using namespace sound_bytes;

namespace {

// The mixer reads each frame of an ID3v2 tag into a buffer of this size.
constexpr std::size_t kMixerBufferBytes = 1024;

// A 28-bit size in four bytes of 7 bits, added up as the mixer adds them
// (a set top bit is not refused there).
std::uint32_t SynchsafeSize(Bytes bytes, std::size_t at)
{
    return (std::uint32_t { bytes[at] } << 21) + (std::uint32_t { bytes[at + 1] } << 14)
        + (std::uint32_t { bytes[at + 2] } << 7) + bytes[at + 3];
}

bool IsTextFrameTheMixerReads(Bytes frame)
{
    return HasAt(frame, 0, "TIT2") || HasAt(frame, 0, "TPE1") || HasAt(frame, 0, "TALB")
        || HasAt(frame, 0, "TCOP");
}

// The mixer's frame buffer, byte by byte, as this tag's reads leave it;
// kUnknown where no read wrote (what the stack held before).
class MixerBuffer {
public:
    static constexpr int kUnknown = -1;

    MixerBuffer() { bytes_.fill(kUnknown); }

    void Write(std::size_t at, const std::vector<std::uint8_t>& read)
    {
        for (std::size_t i = 0; i < read.size() && at + i < bytes_.size(); ++i)
            bytes_[at + i] = read[i];
    }

    int operator[](std::size_t at) const { return bytes_[at]; }

    // Whether a C string from `at` runs to the buffer's end: no zero byte,
    // and no byte left unknown (which the check takes for a zero), on the
    // way.
    bool StringRunsPastTheEnd(std::size_t at) const
    {
        return std::all_of(bytes_.begin() + static_cast<std::ptrdiff_t>(at), bytes_.end(),
            [](int byte) { return byte > 0; });
    }

private:
    std::array<int, kMixerBufferBytes> bytes_ {};
};

// The tag read front to back in pieces: a tag of many small frames costs a
// read of the file per piece, not two per frame.
class PieceReader {
public:
    explicit PieceReader(SoundBytes& bytes)
        : bytes_(bytes)
        , size_(bytes.Size())
    {
    }

    std::uint64_t Size() const { return size_; }

    std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count)
    {
        const std::uint64_t piece_end = start_ + piece_.size();
        if (offset < start_ || (offset + count > piece_end && piece_end < size_)) {
            start_ = offset;
            piece_ = bytes_.Read(offset, std::max(count, kPieceBytes));
        }
        const std::uint64_t from = std::min<std::uint64_t>(offset - start_, piece_.size());
        const std::uint64_t to = std::min<std::uint64_t>(from + count, piece_.size());
        return { piece_.begin() + static_cast<std::ptrdiff_t>(from),
            piece_.begin() + static_cast<std::ptrdiff_t>(to) };
    }

private:
    static constexpr std::size_t kPieceBytes = 64 * 1024;
    SoundBytes& bytes_;
    std::uint64_t size_;
    std::uint64_t start_ = 0;
    std::vector<std::uint8_t> piece_;
};

} // namespace

// Walks the tag's frames as the mixer's reader does, byte for byte: after
// the header (and an extended header, whose size the reader takes as
// synchsafe), while the position is inside the tag, a 10-byte frame header
// (four zero bytes end the walk), then the frame's data; a frame of
// kMixerBufferBytes or more is read only that far, and the next one looked
// for at the frame's start plus its size (not its header's).
void CheckId3v2TextFrames(SoundBytes& bytes)
{
    PieceReader tag(bytes);
    const std::uint64_t length = tag.Size();
    const std::vector<std::uint8_t> header = tag.Read(0, 10);
    if (header.size() < 10 || !HasAt(header, 0, "ID3") || (header[3] != 3 && header[3] != 4))
        return; // version 2.2 frames are decoded by the bytes read, within the buffer
    const bool synchsafe_frames = header[3] == 4;
    MixerBuffer buffer;
    buffer.Write(0, header);
    const std::uint32_t tag_size = SynchsafeSize(header, 6);
    std::uint64_t end = 10 + std::uint64_t { tag_size } + ((header[5] & 0x10) != 0 ? 10 : 0);
    std::uint64_t pos = 10;
    if ((header[5] & 0x40) != 0) {
        const std::vector<std::uint8_t> extended = tag.Read(10, 4);
        buffer.Write(10, extended);
        const std::uint32_t extended_size = extended.size() == 4 ? SynchsafeSize(extended, 0) : 0;
        if (extended_size != 0) {
            end += std::uint64_t { extended_size } + 4;
            pos = std::min(pos + extended_size + 4, length);
        }
    }
    if (pos + tag_size > length)
        return; // the reader reads no frame of a tag larger than the file
    while (pos < end) {
        const std::uint64_t frame_start = pos;
        const std::vector<std::uint8_t> frame = tag.Read(pos, 10);
        buffer.Write(0, frame);
        if (frame.size() < 10 || std::all_of(frame.begin(), frame.begin() + 4, [](auto b) { return b == 0; }))
            return;
        const std::uint32_t size = synchsafe_frames ? SynchsafeSize(frame, 4) : BigEndian32(frame, 4);
        const std::vector<std::uint8_t> data
            = tag.Read(pos + 10, static_cast<std::size_t>(std::min<std::uint64_t>(size, kMixerBufferBytes)));
        buffer.Write(0, data);
        pos = size < kMixerBufferBytes ? pos + 10 + data.size() : std::min(frame_start + size, length);
        if (!IsTextFrameTheMixerReads(frame))
            continue;
        const std::string name(frame.begin(), frame.begin() + 4);
        // The reader hands the text on with the size the frame declares.
        if (size >= kMixerBufferBytes)
            throw SoundContentError("ID3 tag's " + name + " frame is " + std::to_string(size)
                + " bytes; the mixer reads text frames of less than " + std::to_string(kMixerBufferBytes));
        // UTF-8 text is copied up to its first zero byte, wherever that is.
        if (buffer[0] == 3 && size > 2 && buffer.StringRunsPastTheEnd(1))
            throw SoundContentError("ID3 tag's " + name
                + " frame holds UTF-8 text that the mixer would read past its frame buffer");
    }
}

} // namespace pavo
