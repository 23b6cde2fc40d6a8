#include "scenario/scenario_encoding.h"

#include "core/cp932.h"

#include <algorithm>

namespace pavo {
namespace {

// The code point of the UTF-8 sequence at `at` in valid UTF-8 `text`; `at`
// moves past it.
char32_t NextCodePoint(std::string_view text, std::size_t& at)
{
    const auto byte
        = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[k])); };
    const char32_t lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t code_point = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        code_point = (code_point << 6) | (byte(at + k) & 0x3F);
    }
    at += length;
    return code_point;
}

bool HoldsJapaneseOrCjk(std::string_view valid_utf8)
{
    for (std::size_t at = 0; at < valid_utf8.size();) {
        // Every code point of the ranges takes three or four bytes.
        if (static_cast<unsigned char>(valid_utf8[at]) < 0xE3) {
            at += static_cast<unsigned char>(valid_utf8[at]) < 0xE0 ? 1 : 3;
            continue;
        }
        if (IsJapaneseOrCjk(NextCodePoint(valid_utf8, at))) {
            return true;
        }
    }
    return false;
}

} // namespace

bool IsJapaneseOrCjk(char32_t c)
{
    return (c >= 0x3000 && c <= 0x30FF) // CJK punctuation, hiragana, katakana
        || (c >= 0x31F0 && c <= 0x31FF) // katakana extensions
        || (c >= 0x3200 && c <= 0x33FF) // enclosed CJK, CJK compatibility (㈱, ㌔)
        || (c >= 0x3400 && c <= 0x4DBF) // CJK ideographs, extension A
        || (c >= 0x4E00 && c <= 0x9FFF) // CJK ideographs
        || (c >= 0xF900 && c <= 0xFAFF) // CJK compatibility ideographs
        || (c >= 0xFE30 && c <= 0xFE4F) // CJK compatibility forms
        || (c >= 0xFF00 && c <= 0xFFEF) // half-width and full-width forms
        || (c >= 0x20000 && c <= 0x3FFFF); // CJK ideographs, supplementary planes
}

TextEncoding DetectTextEncoding(std::string_view file_bytes)
{
    std::string_view text = file_bytes.substr(0, file_bytes.find('\0'));
    if (!IsValidUtf8(text)) {
        return TextEncoding::Cp932;
    }
    if (text.starts_with(kUtf8ByteOrderMark)) {
        text.remove_prefix(kUtf8ByteOrderMark.size());
        const bool non_ascii = std::any_of(
            text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        return non_ascii ? TextEncoding::Utf8 : TextEncoding::Cp932;
    }
    return HoldsJapaneseOrCjk(text) ? TextEncoding::Utf8 : TextEncoding::Cp932;
}

bool IsUtf8ReadAsCp932(std::string_view file_bytes)
{
    const std::string_view text = file_bytes.substr(0, file_bytes.find('\0'));
    const bool beyond_ascii
        = std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return beyond_ascii && !text.starts_with(kUtf8ByteOrderMark)
        && DetectTextEncoding(file_bytes) == TextEncoding::Cp932 && IsValidUtf8(text);
}

std::string ToUtf8(std::string_view line, TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? ValidUtf8(line) : Cp932ToUtf8(line);
}

std::string TextLineToUtf8(std::string_view line, TextEncoding encoding)
{
    std::string text = ToUtf8(line, encoding);
    if (encoding == TextEncoding::Cp932) {
        for (std::size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 2)) {
            text.replace(at, 1, "\xC2\xA5"); // U+00A5 ¥
        }
    }
    return text;
}

} // namespace pavo
