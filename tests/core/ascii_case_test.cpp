#include "core/ascii_case.h"

#include <gtest/gtest.h>

namespace pavo {
namespace {

TEST(AsciiCase, FoldsOnlyTheLettersAToZ)
{
    EXPECT_EQ(AsciiLowered("DATA.TXT"), "data.txt");
    // The neighbours of A and Z, digits, and bytes above 0x7F (which a
    // Latin-1 locale's tolower would fold) stay as they are.
    EXPECT_EQ(AsciiLowered("Az@[`{09\xC0\xDE"), "az@[`{09\xC0\xDE");
    EXPECT_EQ(AsciiUpper('z'), 'Z');
    EXPECT_EQ(AsciiUpper('\xE1'), '\xE1');
}

TEST(AsciiCase, SameIgnoringCaseComparesWholeStrings)
{
    EXPECT_TRUE(SameIgnoringAsciiCase("Data", "dATA"));
    EXPECT_TRUE(SameIgnoringAsciiCase("", ""));
    EXPECT_FALSE(SameIgnoringAsciiCase("data", "data "));
    EXPECT_FALSE(SameIgnoringAsciiCase("data", "dat"));
    EXPECT_FALSE(SameIgnoringAsciiCase("\xC0", "\xE0"));
}

} // namespace
} // namespace pavo
