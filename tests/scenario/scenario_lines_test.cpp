/*
 * Checks how ScenarioLines cuts the bytes of a scenario into numbered lines and which encoding it
 * reports. Two tables of cases go through LinesOf, which walks up from index 0 until Has says no,
 * so a row checks the content and the count of lines together. The other tests keep one object and
 * cover what the tables do not: an index out of range, loading over older lines, and searching
 * before a line has been read. Text is compared byte for byte.
 */
#include "core/program_errors.h"
#include "scenario/scenario_lines.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pavo {
namespace {

using ::testing::ElementsAreArray;

// The lines are stored as strings of their own, so the result outlives the local `lines`.
std::vector<std::string> LinesOf(const std::string& bytes)
{
    ScenarioLines lines(bytes);
    std::vector<std::string> out;
    for (std::int64_t i = 0; lines.Has(i); ++i) {
        out.emplace_back(lines.Line(i));
    }
    return out;
}

struct SplitCase {
    const char* name;
    // A std::string can hold a NUL in the middle; a plain literal would be cut there when
    // converted, hence the s suffix in the NUL cases.
    std::string bytes;
    std::vector<std::string> lines;
};

class LineSplitting : public ::testing::TestWithParam<SplitCase> { };

// CR LF counts as one end, a lone CR or LF as one each: LF CR in "a\n\rb" is two ends with an
// empty line between. An end at the close of the text opens no further line, so "a\r\n" is one
// line.
TEST_P(LineSplitting, SplitsAtCrLfAndStopsAtNul)
{
    EXPECT_THAT(LinesOf(GetParam().bytes), ElementsAreArray(GetParam().lines));
}

using namespace std::string_literals;
INSTANTIATE_TEST_SUITE_P(Table, LineSplitting,
    ::testing::Values(SplitCase { "crlf", "a\r\nb", { "a", "b" } }, SplitCase { "lf", "a\nb", { "a", "b" } },
        SplitCase { "cr", "a\rb", { "a", "b" } }, SplitCase { "lf_cr", "a\n\rb", { "a", "", "b" } },
        SplitCase { "cr_cr_lf", "a\r\r\nb", { "a", "", "b" } }, SplitCase { "crlf_at_end", "a\r\n", { "a" } },
        SplitCase { "no_line_end", "a", { "a" } }, SplitCase { "two_crlf_at_end", "a\r\n\r\n", { "a", "" } },
        SplitCase { "crlf_at_start", "\r\na", { "", "a" } },
        SplitCase { "nul_in_middle", "a\0b\r\nc"s, { "a" } }, SplitCase { "nul_at_start", "\0a\r\nb"s, {} },
        SplitCase { "empty", "", {} }, SplitCase { "mixed_ends", "a\r\nb\nc\rd", { "a", "b", "c", "d" } },
        SplitCase { "tabs_and_blanks_kept", " a\t\r\n b ", { " a\t", " b " } },
        // Shift-JIS second bytes never take these values; 0x5C stays.
        SplitCase { "shift_jis", "\x95\x5c\x8e\xa6\r\n\x83\x5c", { "\x95\x5c\x8e\xa6", "\x83\x5c" } },
        SplitCase { "utf8_bom_stays_in_line_0",
            "\xEF\xBB\xBF"
            "a.jpg\r\n",
            { "\xEF\xBB\xBF"
              "a.jpg" } }),
    [](const auto& info) { return info.param.name; });

TEST(ScenarioLines, ReadingALineItDoesNotHaveRaisesTheIndexError)
{
    ScenarioLines lines("a\r\nb\r\n");
    EXPECT_EQ(lines.Line(1), "b");
    try {
        // The text ends in CR LF after "b", so its lines are 0 and 1. The message must carry the
        // index asked for, which is why the error is caught and not just expected.
        lines.Line(2);
        FAIL() << "no error";
    } catch (const ListIndexError& error) {
        EXPECT_STREQ(error.what(), "リストのインデックスが範囲を超えています (2)");
    }
    EXPECT_THROW(lines.Line(-1), ListIndexError);
    EXPECT_FALSE(lines.Has(-1));
}

// The encoding is told once for the whole file; a UTF-8 file's byte-order
// mark is dropped, a CP932 file keeps it in line 0.
struct EncodingCase {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    std::vector<std::string> lines;
};

class ScenarioEncoding : public ::testing::TestWithParam<EncodingCase> { };

// The encoding is asked of a fresh object, so it has to be known without a line being read first.
TEST_P(ScenarioEncoding, IsToldOnceAndTheMarkIsDroppedOnlyForUtf8)
{
    EXPECT_EQ(ScenarioLines(GetParam().bytes).encoding(), GetParam().encoding);
    EXPECT_THAT(LinesOf(GetParam().bytes), ElementsAreArray(GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(Table, ScenarioEncoding,
    ::testing::Values(EncodingCase { "ascii", "a.jpg\r\nend", TextEncoding::Cp932, { "a.jpg", "end" } },
        EncodingCase { "cp932", "a.jpg\r\n\x82\xa0", TextEncoding::Cp932, { "a.jpg", "\x82\xa0" } },
        EncodingCase { "utf8", "a.jpg\r\nあ", TextEncoding::Utf8, { "a.jpg", "あ" } },
        EncodingCase { "utf8_with_mark",
            "\xEF\xBB\xBF"
            "a.jpg\r\nあ",
            TextEncoding::Utf8, { "a.jpg", "あ" } },
        EncodingCase { "mark_then_ascii",
            "\xEF\xBB\xBF"
            "a.jpg",
            TextEncoding::Cp932,
            { "\xEF\xBB\xBF"
              "a.jpg" } },
        EncodingCase { "mark_then_cp932",
            "\xEF\xBB\xBF"
            "a\r\n\x82\xa0",
            TextEncoding::Cp932,
            { "\xEF\xBB\xBF"
              "a",
                "\x82\xa0" } },
        EncodingCase { "mark_alone_in_utf8_line",
            "\xEF\xBB\xBF"
            "\r\nあ",
            TextEncoding::Utf8, { "", "あ" } }),
    [](const auto& info) { return info.param.name; });

TEST(ScenarioLines, LoadReplacesTheLines)
{
    ScenarioLines lines("a\nb\nc");
    lines.Load("x");
    EXPECT_EQ(lines.Line(0), "x");
    EXPECT_FALSE(lines.Has(1));
    // The encoding is told anew at each Load: here it turns to UTF-8, and the next Load turns it
    // back.
    lines.Load("\xEF\xBB\xBF"
               "あ");
    EXPECT_EQ(lines.encoding(), TextEncoding::Utf8);
    EXPECT_EQ(lines.Line(0), "あ");
    lines.Load("\x82\xa0");
    EXPECT_EQ(lines.encoding(), TextEncoding::Cp932);
    EXPECT_EQ(lines.Line(0), "\x82\xa0");
}

TEST(ScenarioLines, FindLineAfterSplitsAsLinesAreSplit)
{
    const ScenarioLines lines("end\r\n\r\n \r\r\n\nmore\n\0hidden");
    const auto not_blank = [](std::string_view line) { return !line.empty() && line != " "; };
    // end, "", " ", "", "", more: a NUL ends the text.
    EXPECT_EQ(lines.FindLineAfter(0, not_blank), 5);
    // The search begins with the line after the given one and answers a 0-based index, or -1 when
    // no line fits.
    EXPECT_EQ(lines.FindLineAfter(0, [](std::string_view line) { return line == " "; }), 2);
    EXPECT_EQ(lines.FindLineAfter(0, [](std::string_view line) { return line == "hidden"; }), -1);
    EXPECT_EQ(lines.FindLineAfter(5, not_blank), -1);
    EXPECT_EQ(lines.FindLineAfter(6, not_blank), -1);
    // The lines found agree with the lines split afterwards.
    EXPECT_EQ(lines.Line(5), "more");
    EXPECT_FALSE(lines.Has(6));
}

} // namespace
} // namespace pavo
