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

} // namespace pavo::testing
