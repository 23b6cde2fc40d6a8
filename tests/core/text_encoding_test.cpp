/*
 * Checks three linked steps: whether bytes are valid UTF-8 and how they are repaired, which
 * encoding a file's bytes are taken to be in, and the conversion of text to UTF-8. Detection leans
 * towards CP932 and picks UTF-8 only on positive evidence, because short CP932 text can happen to
 * be valid UTF-8. The code point ranges that count as such evidence are tested at their edges.
 */
#include "core/text_encoding.h"
#include "scenario/scenario_encoding.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace pavo {
namespace {

using namespace std::string_literals;

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
    std::string repaired; // ValidUtf8
};

class Utf8Validity : public ::testing::TestWithParam<Utf8Case> { };

// Repair must leave valid text untouched and always yield valid text, which the last check
// confirms by feeding the result back in.
TEST_P(Utf8Validity, AcceptsOnlyShortestFormsOfScalarValues)
{
    EXPECT_EQ(IsValidUtf8(GetParam().bytes), GetParam().valid);
    EXPECT_EQ(ValidUtf8(GetParam().bytes), GetParam().repaired);
    EXPECT_TRUE(IsValidUtf8(ValidUtf8(GetParam().bytes)));
}

const std::string R = "\xEF\xBF\xBD"; // U+FFFD

// Each rejected byte gets its own U+FFFD, not each broken character: E3 81 is a single cut-off
// character, yet it becomes two marks. The s suffix keeps the bytes after a NUL in the string.
INSTANTIATE_TEST_SUITE_P(Table, Utf8Validity,
    ::testing::Values(Utf8Case { "empty", "", true, "" },
        Utf8Case { "ascii_and_nul", "a\0b"s, true, "a\0b"s },
        Utf8Case { "two_three_four_bytes", "\xC2\xA9\xE3\x81\x82\xF0\x9F\x98\x80", true,
            "\xC2\xA9\xE3\x81\x82\xF0\x9F\x98\x80" },
        Utf8Case { "highest_scalar", "\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF" },
        Utf8Case { "overlong_two", "\xC0\xAF", false, R + R },
        Utf8Case { "overlong_three", "\xE0\x80\xAF", false, R + R + R },
        Utf8Case { "overlong_four", "\xF0\x8F\xBF\xBF", false, R + R + R + R },
        Utf8Case { "surrogate", "\xED\xA0\x80", false, R + R + R },
        Utf8Case { "above_10ffff", "\xF4\x90\x80\x80", false, R + R + R + R },
        Utf8Case { "lone_continuation", "a\x80", false, "a" + R },
        Utf8Case { "cut_off", "\xE3\x81", false, R + R },
        Utf8Case { "f5_lead", "\xF5\x80\x80\x80", false, R + R + R + R },
        Utf8Case { "cp932_kanji", "\x8a\xbf", false, R + R }),
    [](const auto& info) { return info.param.name; });

// The file's encoding from its bytes; the story check tells the same
// decision end to end.
struct DetectionCase {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
};

class EncodingDetection : public ::testing::TestWithParam<DetectionCase> { };

// The bytes up to the first NUL must be valid UTF-8 throughout, and must also hold a Japanese or
// CJK character, or a byte order mark together with some non-ASCII text.
TEST_P(EncodingDetection, IsUtf8OnlyForValidUtf8WithJapaneseTextOrAMark)
{
    EXPECT_EQ(DetectTextEncoding(GetParam().bytes), GetParam().encoding);
}

// The mark is no evidence by itself: with "a.jpg" the answer is still CP932, with "café" it is
// UTF-8. Without the mark, "café ©" is CP932. In the kana run C3 BD C4, the last byte opens a
// two-byte form that CR can't complete, so the text is invalid UTF-8 anyway.
INSTANTIATE_TEST_SUITE_P(Table, EncodingDetection,
    ::testing::Values(DetectionCase { "empty", "", TextEncoding::Cp932 },
        DetectionCase { "ascii", "a.jpg\r\nend\r\n", TextEncoding::Cp932 },
        DetectionCase { "cp932_japanese", "\x82\xa0\x82\xa2\r\n", TextEncoding::Cp932 },
        DetectionCase { "utf8_japanese", "あい\r\n", TextEncoding::Utf8 },
        DetectionCase { "utf8_with_mark",
            "\xEF\xBB\xBF"
            "あい",
            TextEncoding::Utf8 },
        DetectionCase { "mark_and_ascii",
            "\xEF\xBB\xBF"
            "a.jpg",
            TextEncoding::Cp932 },
        // Half-width katakana "ﾃｽ" in CP932 is C3 BD, which is "ý" in UTF-8.
        DetectionCase { "cp932_that_is_utf8", "\xC3\xBD\r\n", TextEncoding::Cp932 },
        DetectionCase { "cp932_half_width_kana_run", "\xC3\xBD\xC4\r\n", TextEncoding::Cp932 },
        DetectionCase { "utf8_latin_only", "caf\xC3\xA9 \xC2\xA9\r\n", TextEncoding::Cp932 },
        DetectionCase { "utf8_emoji_only", "\xF0\x9F\x98\x80", TextEncoding::Cp932 },
        DetectionCase { "utf8_latin_with_mark",
            "\xEF\xBB\xBF"
            "caf\xC3\xA9",
            TextEncoding::Utf8 },
        DetectionCase { "mark_and_cp932",
            "\xEF\xBB\xBF"
            "\x82\xa0",
            TextEncoding::Cp932 },
        // One Japanese character anywhere, after Latin text too.
        DetectionCase { "utf8_cjk_punctuation", "caf\xC3\xA9\xE3\x80\x8C", TextEncoding::Utf8 },
        DetectionCase { "utf8_half_width_katakana", "\xEF\xBD\xB1", TextEncoding::Utf8 },
        DetectionCase { "utf8_full_width_digit", "\xEF\xBC\x91", TextEncoding::Utf8 },
        DetectionCase { "utf8_kanji", "\xE6\xBC\xA2", TextEncoding::Utf8 },
        DetectionCase { "utf8_kanji_extension_b", "\xF0\xA0\x80\x8B", TextEncoding::Utf8 },
        DetectionCase { "utf8_katakana_extension", "\xE3\x87\xB0", TextEncoding::Utf8 },
        // Just outside the ranges: Hangul, the replacement character.
        DetectionCase { "utf8_hangul", "\xED\x95\x9C", TextEncoding::Cp932 },
        DetectionCase { "utf8_replacement_character", "\xEF\xBF\xBD", TextEncoding::Cp932 },
        DetectionCase { "one_invalid_byte_late", "あい\r\n\x82\xa0", TextEncoding::Cp932 },
        // A NUL byte ends the text: what follows it is never read.
        DetectionCase { "after_nul_ignored", "あ\0\x82\xa0"s, TextEncoding::Utf8 },
        DetectionCase { "only_after_nul", "a\0あ"s, TextEncoding::Cp932 }),
    [](const auto& info) { return info.param.name; });

// Both ends belong to the range.
struct RangeCase {
    char32_t first;
    char32_t last;
};

// The edges of each range, and the code points just outside them.
TEST(EncodingDetection, JapaneseAndCjkRangesHaveExactEdges)
{
    const RangeCase ranges[] = { { 0x3000, 0x30FF }, { 0x31F0, 0x31FF }, { 0x3200, 0x33FF },
        { 0x3400, 0x4DBF }, { 0x4E00, 0x9FFF }, { 0xF900, 0xFAFF }, { 0xFE30, 0xFE4F }, { 0xFF00, 0xFFEF },
        { 0x20000, 0x3FFFF } };
    for (const RangeCase& range : ranges) {
        // The cast makes the failure message print a hexadecimal number; streaming a char32_t to a
        // narrow stream is deleted from C++20 on.
        EXPECT_TRUE(IsJapaneseOrCjk(range.first)) << std::hex << static_cast<std::uint32_t>(range.first);
        EXPECT_TRUE(IsJapaneseOrCjk(range.last)) << std::hex << static_cast<std::uint32_t>(range.last);
    }
    // Each value lies directly beside an edge. Ranges that touch, such as 31FF and 3200, leave
    // nothing between them to test. FEFF is the byte order mark, so a mark can't pass for Japanese
    // text.
    for (char32_t outside : { 0x2FFFu, 0x3100u, 0x31EFu, 0x4DC0u, 0xA000u, 0xF8FFu, 0xFB00u, 0xFE2Fu, 0xFE50u,
             0xFEFFu, 0xFFF0u, 0x1FFFFu, 0x40000u }) {
        EXPECT_FALSE(IsJapaneseOrCjk(outside)) << std::hex << static_cast<std::uint32_t>(outside);
    }
}

// 8A BF and 8E 9A are the CP932 codes of the two kanji. Text already in UTF-8 is still repaired,
// so a stray FF turns into U+FFFD.
TEST(ToUtf8, DecodesCp932AndPassesUtf8)
{
    EXPECT_EQ(ToUtf8("\x8a\xbf\x8e\x9a", TextEncoding::Cp932), "漢字");
    EXPECT_EQ(ToUtf8("漢字", TextEncoding::Utf8), "漢字");
    EXPECT_EQ(ToUtf8("a\xFF", TextEncoding::Utf8), "a\xEF\xBF\xBD");
}

} // namespace
} // namespace pavo
