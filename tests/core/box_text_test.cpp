/*
 * Checks two texts made from a message: one shortened for a box and one as a single line of
 * diagnostics. ShortenedForBox replaces the middle by an ellipsis. DiagnosticLine takes the
 * detail, or the text where the detail is empty.
 */
#include "core/box_text.h"
#include "core/diagnostic_line.h"

#include <gtest/gtest.h>

namespace pavo {
namespace {

struct ShortenCase {
    const char* name;
    std::string text;
    std::size_t limit;
    std::string shown;
};

class ShortenedForBoxCase : public ::testing::TestWithParam<ShortenCase> { };

TEST_P(ShortenedForBoxCase, KeepsTheStartAndTheEnd)
{
    EXPECT_EQ(ShortenedForBox(GetParam().text, GetParam().limit), GetParam().shown);
}

// The limit counts characters and includes the ellipsis. With 26, 25 are kept: 13 from the start
// and 12 from the end, so the odd one goes to the start. With 7 it is 3 and 3.
INSTANTIATE_TEST_SUITE_P(Cases, ShortenedForBoxCase,
    ::testing::Values(ShortenCase { "short_text_unchanged", "abc", 5, "abc" },
        ShortenCase { "exactly_the_limit", "abcde", 5, "abcde" },
        ShortenCase { "one_over_the_limit", "abcdef", 5, "ab…ef" },
        ShortenCase { "japanese_characters_stay_whole", "ファイル長い名前.jpg", 7, "ファイ…jpg" },
        ShortenCase { "a_long_name", "ファイル data\\" + std::string(100000, 'x') + ".jpg は開けません", 26,
            "ファイル data\\xxx…x.jpg は開けません" }),
    [](const auto& info) { return info.param.name; });

TEST(ShortenedForBox, AHugeNameFitsInTheLimit)
{
    const std::string shown = ShortenedForBox(std::string(10'000'000, 'a'));
    // size() counts bytes: kBoxTextLimit - 1 letters of one byte each, plus the ellipsis, which
    // takes three bytes in UTF-8.
    EXPECT_EQ(shown.size(), kBoxTextLimit - 1 + std::string("…").size());
}

struct LineCase {
    const char* name;
    MessageBoxes::Kind kind;
    std::string text;
    std::string detail;
    std::string line;
};

class DiagnosticLineCase : public ::testing::TestWithParam<LineCase> { };

TEST_P(DiagnosticLineCase, IsOneLineSayingWhatHappened)
{
    EXPECT_EQ(DiagnosticLine(GetParam().kind, GetParam().text, GetParam().detail), GetParam().line);
}

// The \r and the \n become one space each, so a Windows line end leaves two.
INSTANTIATE_TEST_SUITE_P(Cases, DiagnosticLineCase,
    ::testing::Values(
        LineCase { "the_detail", MessageBoxes::Kind::Custom, "画像ファイル名が不正です。",
            "the story ends: picture data\\a.jpg", "pavolinde: the story ends: picture data\\a.jpg" },
        LineCase {
            "the_text_without_a_detail", MessageBoxes::Kind::Information, "情報", "", "pavolinde: 情報" },
        LineCase { "an_error_without_a_detail", MessageBoxes::Kind::Error, "x", "", "pavolinde: error: x" },
        LineCase {
            "line_ends_become_spaces", MessageBoxes::Kind::Custom, "", "a\r\nb\tc", "pavolinde: a  b c" }),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace pavo
