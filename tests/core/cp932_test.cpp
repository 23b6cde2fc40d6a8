#include "core/cp932.h"

#include <gtest/gtest.h>

namespace pavo {
namespace {

TEST(Cp932ToUtf8, DecodesWindowsShiftJisWithItsExtensions)
{
    EXPECT_EQ(Cp932ToUtf8("abc"), "abc");
    EXPECT_EQ(Cp932ToUtf8("\x82\xa0\x8a\xbf\x8e\x9a"), "あ漢字");
    EXPECT_EQ(Cp932ToUtf8("\x81\x60"), "～"); // the wave dash as Windows maps it
    EXPECT_EQ(Cp932ToUtf8("\x87\x40"), "①"); // NEC row 13
    EXPECT_EQ(Cp932ToUtf8("\xfa\x5c"), "纊"); // IBM extension
    EXPECT_EQ(Cp932ToUtf8("\x95\x5c"), "表"); // second byte 0x5C
    EXPECT_EQ(Cp932ToUtf8("\xb1\xb2"), "ｱｲ"); // half-width katakana
    EXPECT_EQ(Cp932ToUtf8("\\"), "\\");
}

TEST(Cp932ToUtf8, ReplacesBrokenBytesAndGoesOn)
{
    EXPECT_EQ(Cp932ToUtf8("a\x82"), "a\xEF\xBF\xBD");
    EXPECT_EQ(Cp932ToUtf8("\xa0z"), "\xEF\xBF\xBDz");
    const std::string long_text(5000, 'x');
    EXPECT_EQ(Cp932ToUtf8(long_text), long_text);
}

} // namespace
} // namespace pavo
