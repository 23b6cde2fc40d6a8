#include "scenario/scenario_encoding.h"

#include "core/cp932.h"

#include <algorithm>

namespace pavo {

TextEncoding DetectTextEncoding(std::string_view file_bytes)
{
    std::string_view text = file_bytes.substr(0, file_bytes.find('\0'));
    if (!IsValidUtf8(text)) {
        return TextEncoding::Cp932;
    }
    if (text.starts_with(kUtf8ByteOrderMark)) {
        text.remove_prefix(kUtf8ByteOrderMark.size());
    }
    // Valid UTF-8 with a byte above 0x7F holds a multi-byte sequence.
    const bool multi_byte
        = std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return multi_byte ? TextEncoding::Utf8 : TextEncoding::Cp932;
}

std::string ToUtf8(std::string_view line, TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? ValidUtf8(line) : Cp932ToUtf8(line);
}

} // namespace pavo
