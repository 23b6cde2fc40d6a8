#pragma once

#include "core/text_encoding.h"

#include <string>
#include <string_view>

namespace pavo {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// How the scenario file `file_bytes` is read. Its text is the bytes before a
// NUL byte, which ends the text. It is UTF-8 when that text is valid UTF-8
// and either holds a Japanese or CJK character (kana, a CJK ideograph, a
// full-width form, CJK punctuation) or starts with a byte-order mark followed
// by any non-ASCII character. Every other file is CP932: short CP932 text can
// be valid UTF-8 too (the half-width "ﾃｽ" is C3 BD, UTF-8 for "ý"), but never
// spells a CJK character that way without a byte-order mark. A mark followed
// by ASCII only reads the same either way, so that file is CP932 and the mark
// stays part of line 0.
TextEncoding DetectTextEncoding(std::string_view file_bytes);

// True when DetectTextEncoding reads `file_bytes` as CP932 although its text
// is valid UTF-8 holding characters beyond ASCII without a byte-order mark
// (UTF-8 without Japanese text, or CP932 whose bytes happen to be valid
// UTF-8): a writer should say which it is.
bool IsUtf8ReadAsCp932(std::string_view file_bytes);

// True for the code points that tell UTF-8 Japanese text: CJK punctuation,
// kana, enclosed and compatibility CJK, CJK ideographs, CJK compatibility
// forms and the half-width and full-width forms.
bool IsJapaneseOrCjk(char32_t code_point);

// A scenario line as UTF-8: CP932 decoded (invalid bytes become U+FFFD), or
// UTF-8 passed through with any invalid byte replaced the same way.
std::string ToUtf8(std::string_view line, TextEncoding encoding);

// A text line as it is drawn: ToUtf8, and in a CP932 scenario the byte 5C as
// the yen sign, which Japanese Windows fonts draw for it. (In a file name the
// byte stays the folder separator; as the second byte of a two-byte
// character it is part of that character.)
std::string TextLineToUtf8(std::string_view line, TextEncoding encoding);

} // namespace pavo
