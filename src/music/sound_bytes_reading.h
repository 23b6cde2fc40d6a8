/*
 * Compares and decodes header bytes at an offset in a borrowed span. HasAt checks the bounds
 * itself and answers false when the bytes run out; the integer readers do not, so their callers
 * must first know that two or four bytes follow `at`.
 */
#pragma once

// Reading the fields of a sound file's headers, for the format checks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pavo::sound_bytes {

using Bytes = std::span<const std::uint8_t>;

inline bool HasAt(Bytes bytes, std::size_t at, std::string_view magic)
{
    // Testing `at` first keeps the subtraction from wrapping. With 10 bytes, `at` 8 and a 4-byte
    // magic, 2 < 4 gives false.
    if (at > bytes.size() || bytes.size() - at < magic.size())
        return false;
    return std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
        [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

inline std::uint32_t BigEndian32(Bytes bytes, std::size_t at)
{
    // Each byte is widened before its shift, because a bare byte would promote to signed int,
    // which cannot hold 0x80 << 24.
    return std::uint32_t { bytes[at] } << 24 | std::uint32_t { bytes[at + 1] } << 16
        | std::uint32_t { bytes[at + 2] } << 8 | std::uint32_t { bytes[at + 3] };
}

inline std::uint32_t BigEndian16(Bytes bytes, std::size_t at)
{
    return std::uint32_t { bytes[at] } << 8 | std::uint32_t { bytes[at + 1] };
}

inline std::uint32_t LittleEndian32(Bytes bytes, std::size_t at)
{
    return std::uint32_t { bytes[at] } | std::uint32_t { bytes[at + 1] } << 8
        | std::uint32_t { bytes[at + 2] } << 16 | std::uint32_t { bytes[at + 3] } << 24;
}

inline std::uint32_t LittleEndian16(Bytes bytes, std::size_t at)
{
    return std::uint32_t { bytes[at] } | std::uint32_t { bytes[at + 1] } << 8;
}

} // namespace pavo::sound_bytes
