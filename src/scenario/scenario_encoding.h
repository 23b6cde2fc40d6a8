#pragma once

#include "core/text_encoding.h"

#include <string>
#include <string_view>

namespace pavo {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// How the scenario file `file_bytes` is read. It is UTF-8 when its text (the
// bytes before a NUL byte, which ends the text) is valid UTF-8 and holds at
// least one multi-byte sequence after an optional byte-order mark; every
// other file is CP932. A byte-order mark followed by ASCII only is therefore
// CP932, and the mark stays part of line 0.
//
// CP932 text whose bytes happen to form valid UTF-8 is read as UTF-8: a short
// CP932 text can do so (the kana "ｱ" is 0xB1 alone, invalid UTF-8, but a run
// like "ﾃｽ" = 0xC3 0xBD forms "ý"). Longer Japanese CP932 text practically
// never does, as lead bytes 0x81-0x9F cannot start a UTF-8 sequence.
TextEncoding DetectTextEncoding(std::string_view file_bytes);

// A scenario line as UTF-8: CP932 decoded (invalid bytes become U+FFFD), or
// UTF-8 passed through with any invalid byte replaced the same way.
std::string ToUtf8(std::string_view line, TextEncoding encoding);

} // namespace pavo
