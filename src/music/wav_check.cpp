#include "music/sound_bytes_reading.h"
#include "music/sound_format_checks.h"

#include <optional>
#include <string>
#include <vector>

namespace pavo {

using namespace sound_bytes;

namespace {

// The mixer's WAV decoder reads these sample formats (format tag, bits).
// 64-bit floats are left out: its converter for them reads past its buffer.
void CheckWavFormat(Bytes fmt)
{
    std::uint32_t tag = LittleEndian16(fmt, 0);
    if (tag == 0xFFFE) { // WAVE_FORMAT_EXTENSIBLE: the sub-format's tag counts
        if (fmt.size() < 40)
            throw SoundContentError("WAV extensible fmt chunk is shorter than 40 bytes");
        tag = LittleEndian16(fmt, 24);
    }
    const std::uint32_t bits = LittleEndian16(fmt, 14);
    const bool playable = (tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
        || (tag == 3 && bits == 32) || ((tag == 6 || tag == 7) && bits == 8);
    if (!playable)
        throw SoundContentError("WAV sample format " + std::to_string(tag) + " of " + std::to_string(bits)
            + " bits cannot be played");
    // The decoder keeps the channel count in a byte and divides by it.
    CheckChannelsAndRate("WAV fmt chunk", LittleEndian16(fmt, 2), LittleEndian32(fmt, 4));
}

// The decoder reads "INFO" fields wherever their names appear in the chunk,
// trusts their lengths and copies them as C strings.
void CheckWavList(Bytes list)
{
    if (list.size() < 4)
        throw SoundContentError("WAV LIST chunk is shorter than 4 bytes");
    if (!HasAt(list, 0, "INFO"))
        return;
    for (std::size_t i = 4; i + 4 < list.size();) {
        if (!HasAt(list, i, "INAM") && !HasAt(list, i, "IART") && !HasAt(list, i, "IALB")
            && !HasAt(list, i, "BCPR")) {
            ++i;
            continue;
        }
        if (list.size() - i < 9 || list.back() != 0)
            throw SoundContentError(
                "WAV LIST chunk has an INFO field but is cut short or does not end in a 0 byte");
        const std::size_t length = LittleEndian32(list, i + 4);
        if (length > list.size()) {
            i += 4; // the decoder skips the name only
            continue;
        }
        if (length > list.size() - i - 8)
            throw SoundContentError("WAV LIST chunk has an INFO field longer than the rest of the chunk");
        i += 8 + length;
    }
}

// The decoder reads the loop count and every loop the count names.
void CheckWavSampler(Bytes smpl)
{
    if (smpl.size() < 36 || (smpl.size() - 36) / 24 < LittleEndian32(smpl, 28))
        throw SoundContentError("WAV smpl chunk is shorter than its loops need");
}

} // namespace

// Walks the chunks the way the mixer's WAV decoder does: chunks follow each
// other without padding, and one of length 0 (or the end of the file) ends
// the walk. A sound whose data chunk is empty has length 0.
SoundContent CheckWav(SoundBytes& file)
{
    const std::uint64_t size = file.Size();
    const std::vector<std::uint8_t> head = file.Read(0, 12);
    ExpectFormat(HasAt(head, 0, "RIFF") && HasAt(head, 8, "WAVE"), "WAV");
    bool has_format = false;
    // Why an "id3 " chunk's tag is refused; it counts only for a sound with
    // samples, the only one that reaches the mixer, whose reader reads it.
    std::optional<std::string> id3_refusal;
    std::optional<std::uint64_t> data_size;
    for (std::uint64_t pos = 12; size - pos >= 8;) {
        const std::vector<std::uint8_t> header = file.Read(pos, 8);
        const std::uint32_t length = LittleEndian32(header, 4);
        const std::uint64_t body = pos + 8;
        const std::uint64_t in_file = std::min<std::uint64_t>(length, size - body);
        const auto whole_body = [&](const char* name) {
            if (length > kMaxWavMetadataChunkBytes)
                throw SoundContentError(std::string("WAV ") + name + " chunk is larger than "
                    + std::to_string(kMaxWavMetadataChunkBytes) + " bytes");
            if (in_file < length)
                throw SoundContentError(std::string("WAV ") + name + " chunk runs past the end of the file");
            return file.Read(body, length);
        };
        if (HasAt(header, 0, "data")) {
            data_size = in_file;
            if (length == 0)
                break;
        } else if (length == 0) {
            break;
        } else if (HasAt(header, 0, "fmt ")) {
            if (length < 16)
                throw SoundContentError(
                    "WAV fmt chunk is " + std::to_string(length) + " bytes, shorter than 16");
            if (in_file < std::min<std::uint64_t>(length, 40))
                throw SoundContentError("WAV fmt chunk is cut off by the end of the file");
            CheckWavFormat(file.Read(body, length >= 40 ? 40 : 16));
            has_format = true;
        } else if (HasAt(header, 0, "LIST")) {
            CheckWavList(whole_body("LIST"));
        } else if (HasAt(header, 0, "smpl")) {
            CheckWavSampler(whole_body("smpl"));
        } else if (HasAt(header, 0, "id3 ")) {
            const std::vector<std::uint8_t> id3 = whole_body("id3");
            SoundBytesInMemory tag(id3);
            try {
                CheckId3v2TextFrames(tag);
            } catch (const SoundContentError& error) {
                id3_refusal = id3_refusal.value_or(error.what());
            }
        }
        if (length >= size - body)
            break;
        pos = body + length;
    }
    if (!has_format)
        throw SoundContentError("WAV file has no fmt chunk");
    if (!data_size)
        throw SoundContentError("WAV file has no data chunk");
    if (*data_size != 0 && id3_refusal)
        throw SoundContentError(*id3_refusal);
    return { 0, static_cast<std::size_t>(size),
        *data_size == 0 ? std::optional<std::int32_t>(0) : std::nullopt, {} };
}

} // namespace pavo
