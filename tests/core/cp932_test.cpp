#include "core/cp932.h"

#include <gtest/gtest.h>

namespace pavo {
namespace {

struct Cp932Case {
    const char* name;
    std::string_view cp932;
    std::string_view utf8;
};

class Cp932Decoding : public ::testing::TestWithParam<Cp932Case> { };

// Each byte sequence decodes as Windows decoded it (code page 932, its NEC and
// IBM rows and the user-defined area included).
TEST_P(Cp932Decoding, IsWhatWindowsDecoded)
{
    EXPECT_EQ(Cp932ToUtf8(GetParam().cp932), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Rows, Cp932Decoding,
    ::testing::Values(Cp932Case { "ascii", "abc", "abc" },
        Cp932Case { "kana_and_kanji", "\x82\xa0\x8a\xbf\x8e\x9a", "あ漢字" },
        Cp932Case { "half_width_katakana", "\xb1\xb2", "ｱｲ" },
        Cp932Case { "second_byte_5c", "\x95\x5c", "表" }, Cp932Case { "backslash_byte", "\\", "\\" },
        // Windows' own forms where JIS has others.
        Cp932Case { "wave_dash", "\x81\x60", "～" }, Cp932Case { "minus", "\x81\x7c", "－" },
        Cp932Case { "double_vertical_line", "\x81\x61", "∥" }, Cp932Case { "cent", "\x81\x91", "￠" },
        Cp932Case { "pound", "\x81\x92", "￡" }, Cp932Case { "not", "\x81\xca", "￢" },
        // NEC row 13.
        Cp932Case { "circled_one", "\x87\x40", "①" }, Cp932Case { "numero", "\x87\x82", "№" },
        Cp932Case { "parenthesized_kabushiki", "\x87\x8d", "㍾" },
        Cp932Case { "kabushiki", "\x87\x8a", "㈱" },
        // NEC-selected IBM extensions and the IBM extensions.
        Cp932Case { "nec_selected_ibm_first", "\xed\x40", "纊" },
        Cp932Case { "nec_selected_ibm_last", "\xee\xfc", "＂" },
        Cp932Case { "ibm_small_roman", "\xfa\x40", "ⅰ" }, Cp932Case { "ibm_kanji", "\xfa\x5c", "纊" },
        Cp932Case { "ibm_last", "\xfc\x4b", "黑" },
        // The user-defined area as private-use characters.
        Cp932Case { "user_defined_first", "\xf0\x40", "\xee\x80\x80" },
        Cp932Case { "user_defined_last", "\xf9\xfc", "\xee\x9d\x97" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp932ToUtf8, ReplacesBrokenBytesAndGoesOn)
{
    EXPECT_EQ(Cp932ToUtf8("a\x82"), "a\xEF\xBF\xBD");
    EXPECT_EQ(Cp932ToUtf8("\xa0z"), "\xEF\xBF\xBDz");
    const std::string long_text(5000, 'x');
    EXPECT_EQ(Cp932ToUtf8(long_text), long_text);
}

} // namespace
} // namespace pavo
