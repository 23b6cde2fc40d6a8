#pragma once

#include <string>
#include <string_view>

namespace pavo {

// How a scenario's bytes are read: CP932 (Shift-JIS, the stories made on
// Windows), or UTF-8 for a scenario written in UTF-8 (DetectTextEncoding in
// scenario/scenario_encoding.h tells which).
enum class TextEncoding { Cp932, Utf8 };

constexpr const char* NameOf(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? "UTF-8" : "CP932";
}

// True when `bytes` are UTF-8 in the shortest form, without surrogates and
// nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// `bytes` with each byte that starts no valid UTF-8 sequence replaced by
// U+FFFD, as Cp932ToUtf8 replaces invalid CP932.
std::string ValidUtf8(std::string_view bytes);

} // namespace pavo
