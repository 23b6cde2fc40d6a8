#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pavo {

// Decodes CP932 (Windows Shift-JIS with the NEC and IBM extensions) to UTF-8.
// A byte that is not valid CP932 becomes U+FFFD; decoding goes on after it.
std::string Cp932ToUtf8(std::string_view cp932);

// `utf8` in CP932; nothing when a character has no CP932 form or a byte is
// not UTF-8.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// `cp437` read as code page 437 (every byte is a character there): how
// unzip, bsdtar and 7z name the files of a zip made on Windows, whose CP932
// names carry no UTF-8 flag.
std::string Cp437ToUtf8(std::string_view cp437);

// True when `byte` starts a two-byte CP932 character.
constexpr bool IsCp932LeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

} // namespace pavo
