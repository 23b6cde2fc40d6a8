/*
 * Checks the title cut from the program's path and the full stop that error boxes add to a
 * message.
 */
#include "core/application_title.h"
#include "core/error_box_text.h"

#include <gtest/gtest.h>

namespace pavo {
namespace {

TEST(ApplicationTitle, IsTheFileNameCutAtItsFirstDotInLowerCase)
{
    EXPECT_EQ(ApplicationTitle("/usr/local/bin/pavolinde"), "pavolinde");
    EXPECT_EQ(ApplicationTitle("C:\\Story\\PAVOLINDE.EXE"), "Pavolinde");
    EXPECT_EQ(ApplicationTitle("pavoLinde.v2.exe"), "pavolinde");
    // The folders go before the cut at the first dot; otherwise the dot of ./ would leave an empty
    // title.
    EXPECT_EQ(ApplicationTitle("./x"), "x");
    EXPECT_EQ(ApplicationTitle(""), "");
}

struct PeriodCase {
    std::string message;
    std::string shown;
};

class ErrorBoxPeriod : public ::testing::TestWithParam<PeriodCase> { };

TEST_P(ErrorBoxPeriod, IsAddedAfterCharactersThatSortAfterTheFullStop)
{
    EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().shown);
}

// The last character decides: ')' (0x29) and '-' (0x2D) come before '.' (0x2E) and add nothing,
// '/' (0x2F) comes after it and does.
INSTANTIATE_TEST_SUITE_P(Texts, ErrorBoxPeriod,
    ::testing::Values(PeriodCase { "", "" }, PeriodCase { "JPEG エラー #42", "JPEG エラー #42." },
        PeriodCase { "MCI デバイスがありません", "MCI デバイスがありません." },
        PeriodCase {
            "リストのインデックスが範囲を超えています (7)", "リストのインデックスが範囲を超えています (7)" },
        PeriodCase { "done.", "done." }, PeriodCase { "what?", "what?." }, PeriodCase { "a-", "a-" },
        PeriodCase { "ab", "ab." }, PeriodCase { "ｱ", "ｱ." }, PeriodCase { "x/", "x/." }));

} // namespace
} // namespace pavo
