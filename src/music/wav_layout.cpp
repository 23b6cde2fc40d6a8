#include "music/wav_layout.h"

#include "music/file_bytes.h"
#include "music/sound_bytes_reading.h"
#include "music/sound_refusal.h"

#include <algorithm>
#include <span>

namespace pavo {

using namespace sound_bytes;

namespace {

// A header chunk larger than this is no header: its bytes are not held.
constexpr std::uint32_t kMaxHeaderChunkBytes = 64 * 1024;
// Chunks walked before both fmt and data are found: each is a read.
constexpr int kMaxChunks = 4096;

Bytes AsBytes(const std::string& bytes)
{
    return { reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() };
}

std::string LittleEndianBytes(std::uint32_t value)
{
    return { static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
        static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24) };
}

std::string Chunk(const char* name, const std::string& body)
{
    return name + LittleEndianBytes(static_cast<std::uint32_t>(body.size())) + body
        + (body.size() % 2 ? std::string(1, '\0') : std::string());
}

} // namespace

WavLayout ReadWavLayout(int fd, std::uint64_t size)
{
    const std::string head = ReadAt(fd, 0, 12);
    if (!HasAt(AsBytes(head), 0, "RIFF") || !HasAt(AsBytes(head), 8, "WAVE"))
        throw SoundContentError("the content is not WAV (RIFF WAVE)");
    WavLayout layout;
    bool has_fmt = false;
    bool has_data = false;
    std::uint64_t pos = 12;
    for (int chunk = 0; chunk < kMaxChunks && size - pos >= 8 && !(has_fmt && has_data); ++chunk) {
        const std::string header = ReadAt(fd, pos, 8);
        if (header.size() < 8)
            break;
        const std::uint32_t length = LittleEndian32(AsBytes(header), 4);
        const std::uint64_t body = pos + 8;
        const std::uint64_t in_file = std::min<std::uint64_t>(length, size - body);
        if (HasAt(AsBytes(header), 0, "data") && !has_data) {
            has_data = true;
            layout.data_at = body;
            layout.data_size = in_file;
        } else if (HasAt(AsBytes(header), 0, "fmt ") && !has_fmt) {
            if (length < 16 || length > kMaxHeaderChunkBytes || in_file < length)
                throw SoundContentError("WAV fmt chunk is " + std::to_string(length) + " bytes; 16 to "
                    + std::to_string(kMaxHeaderChunkBytes) + " within the file are read");
            has_fmt = true;
            layout.fmt = ReadAt(fd, body, length);
        } else if (HasAt(AsBytes(header), 0, "fact") && length <= kMaxHeaderChunkBytes && in_file == length) {
            layout.fact = ReadAt(fd, body, length);
        }
        pos = body + length + (length & 1);
        if (pos > size)
            break;
    }
    if (!has_fmt)
        throw SoundContentError("WAV file has no fmt chunk");
    if (!has_data)
        throw SoundContentError("WAV file has no data chunk");
    const Bytes fmt = AsBytes(layout.fmt);
    layout.tag = LittleEndian16(fmt, 0);
    if (layout.tag == 0xFFFE && fmt.size() >= 26)
        layout.tag = LittleEndian16(fmt, 24);
    return layout;
}

bool HoldsMpeg(const WavLayout& layout)
{
    return layout.tag == 0x0050 || layout.tag == 0x0055;
}

FileView WavView(const WavLayout& layout)
{
    if (HoldsMpeg(layout))
        return { {}, layout.data_at, layout.data_size };
    std::string chunks = "WAVE" + Chunk("fmt ", layout.fmt);
    if (!layout.fact.empty())
        chunks += Chunk("fact", layout.fact);
    const auto data_size = static_cast<std::uint32_t>(layout.data_size);
    chunks += "data" + LittleEndianBytes(data_size);
    const std::string riff
        = "RIFF" + LittleEndianBytes(static_cast<std::uint32_t>(chunks.size()) + data_size);
    return { riff + chunks, layout.data_at, layout.data_size };
}

std::string WavCodecName(std::uint32_t tag)
{
    switch (tag) {
    case 0x0160:
    case 0x0161:
    case 0x0162:
    case 0x0163:
        return "Windows Media Audio";
    case 0x0092:
    case 0x2000:
        return "Dolby AC-3";
    case 0x00FF:
    case 0x1610:
    case 0x4143:
    case 0xA106:
        return "AAC";
    case 0x0022:
        return "DSP Group TrueSpeech";
    default:
        return {};
    }
}

} // namespace pavo
