#pragma once

// Builders for the bytes of small sound files the tests make.

#include <cstddef>
#include <string>

namespace pavo::testing {

inline std::string BigEndian16(unsigned value)
{
    return { static_cast<char>(value >> 8 & 0xFF), static_cast<char>(value & 0xFF) };
}
inline std::string BigEndian32(std::size_t value)
{
    return BigEndian16(value >> 16 & 0xFFFF) + BigEndian16(value & 0xFFFF);
}
inline std::string LittleEndian16(unsigned value)
{
    return { static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF) };
}
inline std::string LittleEndian32(std::size_t value)
{
    return LittleEndian16(value & 0xFFFF) + LittleEndian16(value >> 16 & 0xFFFF);
}

// Standard MIDI File chunks.
inline std::string Chunk(const std::string& id, const std::string& body)
{
    return id + BigEndian32(body.size()) + body;
}
inline std::string Header(unsigned format, unsigned tracks, unsigned division)
{
    return Chunk("MThd", BigEndian16(format) + BigEndian16(tracks) + BigEndian16(division));
}
inline std::string Track(const std::string& events)
{
    return Chunk("MTrk", events);
}

// A Standard MIDI File wrapped in RIFF ("RMID"), with `chunks_before` the
// data chunk.
inline std::string WrapInRmid(const std::string& smf, const std::string& chunks_before = "")
{
    const std::string body = "RMID" + chunks_before + "data" + LittleEndian32(smf.size()) + smf;
    return "RIFF" + LittleEndian32(body.size()) + body;
}

// The test MP3 (tone_200ms.mp3) is MPEG-2 layer III, mono, 32 kbit/s at
// 22.05 kHz: frames of 104 bytes, 105 when padded, the first unpadded.
inline constexpr std::size_t kToneMp3FrameBytes = 104;

// A LAME "Info" frame for the test MP3: a frame of its header and length
// that holds no sound, only the tag (after 4 header and 9 side-info bytes).
inline std::string ToneMp3InfoFrame(const std::string& tone_mp3)
{
    std::string frame = tone_mp3.substr(0, 4) + std::string(9, '\0') + "Info";
    frame.resize(kToneMp3FrameBytes, '\0');
    return frame;
}

// The test MP3 with each frame's bitrate index set to 0 ("free format"):
// the decoder learns the frames' length from where the next one starts.
inline std::string ToneMp3AsFreeFormat(std::string tone_mp3)
{
    for (std::size_t at = 0; at + 4 <= tone_mp3.size();) {
        const bool padded = (tone_mp3[at + 2] & 0x02) != 0;
        tone_mp3[at + 2] = static_cast<char>(tone_mp3[at + 2] & 0x0F);
        at += kToneMp3FrameBytes + (padded ? 1 : 0);
    }
    return tone_mp3;
}

} // namespace pavo::testing
