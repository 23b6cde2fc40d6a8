#pragma once

#include <string>
#include <string_view>

namespace pavo {

// Decodes CP932 (Windows Shift-JIS with the NEC and IBM extensions) to UTF-8.
// A byte that is not valid CP932 becomes U+FFFD; decoding goes on after it.
std::string Cp932ToUtf8(std::string_view cp932);

// True when `byte` starts a two-byte CP932 character.
constexpr bool IsCp932LeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

} // namespace pavo
