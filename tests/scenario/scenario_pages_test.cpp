/*
 * Checks how page numbers map to scenario lines, and what is read through that mapping: a page's
 * own lines, the picture that follows, the end of the story and the cue in force. A page takes six
 * lines, in the order picture, three texts, cue, colour; pages and texts count from 1, lines from
 * 0. Each test builds a ScenarioLines first and lays a ScenarioPages over it. Expected line
 * numbers are written out, so a change to the layout shows up here.
 */
#include "core/program_errors.h"
#include "scenario/scenario_pages.h"
#include "support/scenario_text.h"

#include <gtest/gtest.h>

namespace pavo {
namespace {

using testing::PageLines;
using testing::ScenarioText;

TEST(ScenarioPages, LinesOfAPage)
{
    EXPECT_EQ(ScenarioPages::PictureLine(1), 0);
    EXPECT_EQ(ScenarioPages::TextLine(1, 1), 1);
    EXPECT_EQ(ScenarioPages::TextLine(2, 3), 9);
    EXPECT_EQ(ScenarioPages::CueLine(1), 4);
    EXPECT_EQ(ScenarioPages::CueLine(3), 16);
    EXPECT_EQ(ScenarioPages::kColourLine, 5);
    // The largest page number stays within the line numbers.
    EXPECT_EQ(ScenarioPages::PictureLine(2147483647), 6 * 2147483646LL);
    for (std::int64_t line : { 0, 5 }) {
        EXPECT_EQ(ScenarioPages::PageOfLine(line), 1) << line;
    }
    EXPECT_EQ(ScenarioPages::PageOfLine(6), 2);
    EXPECT_EQ(ScenarioPages::PageOfLine(ScenarioPages::CueLine(7)), 7);

    const ScenarioLines lines(ScenarioText({ { "a.jpg", "t1", "t2", "t3", "a.wav" }, { "b.jpg" } }));
    const ScenarioPages pages(lines);
    EXPECT_EQ(pages.Picture(2), "b.jpg");
    EXPECT_EQ(pages.Text(1, 2), "t2");
    const SoundCue cue = pages.Cue(1);
    EXPECT_EQ(cue.text, "a.wav");
    EXPECT_EQ(cue.line, 4);
    EXPECT_THROW(pages.Picture(4), ListIndexError); // the end marker is page 3's picture line
}

struct PageCase {
    const char* name;
    std::string scenario;
    std::int32_t page;
    bool has;
    // This is "end" both when the marker follows and when no line follows at all.
    std::string next_picture;
    bool ends_after;
    // False at the end of the story too: on the last page "b.jpg" is followed by "end", which does
    // not count as another picture.
    bool next_picture_differs;
};

class ScenarioPagesPage : public ::testing::TestWithParam<PageCase> { };

TEST_P(ScenarioPagesPage, TellsTheNextPictureAndTheEnd)
{
    const PageCase& c = GetParam();
    const ScenarioLines lines(c.scenario);
    const ScenarioPages pages(lines);
    EXPECT_EQ(pages.Has(c.page), c.has);
    // The three questions are asked only where the page's picture line exists. Page 3 of kTwoPages
    // passes, as its picture line is the marker, though Has is false; pages 0 and -1 do not, so
    // their remaining expected values go unused.
    if (c.page >= 1 && lines.Has(ScenarioPages::PictureLine(c.page))) {
        EXPECT_EQ(pages.NextPicture(c.page), c.next_picture);
        EXPECT_EQ(pages.EndsAfter(c.page), c.ends_after);
        EXPECT_EQ(pages.NextPictureDiffers(c.page), c.next_picture_differs);
    }
}

const std::string kTwoPages = ScenarioText({ { "a.jpg" }, { "b.jpg" } });

INSTANTIATE_TEST_SUITE_P(Cases, ScenarioPagesPage,
    ::testing::Values(PageCase { "another_picture_next", kTwoPages, 1, true, "b.jpg", false, true },
        PageCase { "last_page", kTwoPages, 2, true, "end", true, false },
        PageCase { "the_end_marker_is_no_page", kTwoPages, 3, false, "end", true, false },
        PageCase { "page_zero", kTwoPages, 0, false, "", false, false },
        PageCase { "negative_page", kTwoPages, -1, false, "", false, false },
        PageCase {
            "same_picture_next", ScenarioText({ { "a.jpg" }, { "a.jpg" } }), 1, true, "a.jpg", false, false },
        // "end" is the marker only as written, whole and in lower case.
        PageCase {
            "capital_end_is_a_picture", ScenarioText({ { "a.jpg" } }, "End"), 1, true, "End", false, true },
        PageCase { "end_with_a_blank_is_a_picture", ScenarioText({ { "a.jpg" } }, "end "), 1, true, "end ",
            false, true },
        // A scenario that stops without the marker ends there all the same.
        PageCase { "no_line_after_the_page", ScenarioText({ { "a.jpg" } }, ""), 1, true, "end", true, false },
        PageCase { "page_without_its_cue_line", ScenarioText({ { "a.jpg" } }, "b.jpg\r\n1\r\n2\r\n3"), 2,
            false, "end", true, false }),
    [](const auto& info) { return info.param.name; });

// Cues of a story; the other lines hold words that would mislead a look-back
// reading the wrong line.
const std::vector<PageLines> kCueStory = {
    { "p1.jpg", "off", "b.wav", "on", "a.wav", "off" }, // 1
    { "p2.jpg", "off", "x.wav", "off", "on", "y.wav" }, // 2
    { "p3.jpg", "on", "on", "on", "off", "on" }, // 3
    { "p4.jpg", "x.wav", "1", "2", "on", "off" }, // 4
    { "p5.jpg", "1", "2", "3", "on", "on" }, // 5
    { "p6.jpg", "1", "2", "3", "b.wav", "w" }, // 6
    { "p7.jpg", "off", "2", "3", "on", "off" }, // 7
};
// No cue here names a file or "off", so the look-back runs out before page 1.
const std::vector<PageLines> kAllOn = { { "p1.jpg" }, { "p2.jpg" }, { "p3.jpg" } };

struct CueInForceCase {
    const char* name;
    std::vector<PageLines> story;
    std::int32_t page;
    std::string cue;
    std::int64_t line; // 0-based
};

class ScenarioPagesCueInForce : public ::testing::TestWithParam<CueInForceCase> { };

TEST_P(ScenarioPagesCueInForce, LooksBackOverOnCues)
{
    const CueInForceCase& c = GetParam();
    const ScenarioLines lines(ScenarioText(c.story));
    // The ScenarioPages is a temporary and gone after this line, while `lines` lives on; the cue
    // must stay readable without it.
    const SoundCue cue = ScenarioPages(lines).CueInForce(c.page);
    EXPECT_EQ(cue.text, c.cue);
    EXPECT_EQ(cue.line, c.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScenarioPagesCueInForce,
    ::testing::Values(CueInForceCase { "own_file", kCueStory, 1, "a.wav", 4 },
        CueInForceCase { "on_looks_back_to_a_file", kCueStory, 2, "a.wav", 4 },
        CueInForceCase { "own_off", kCueStory, 3, "off", 16 },
        CueInForceCase { "on_looks_back_to_off", kCueStory, 4, "off", 16 },
        CueInForceCase { "two_ons_look_back_to_off", kCueStory, 5, "off", 16 },
        CueInForceCase { "own_file_after_off", kCueStory, 6, "b.wav", 34 },
        CueInForceCase { "on_looks_back_one_page", kCueStory, 7, "b.wav", 34 },
        // No page up to it names a sound: silence, from no line.
        CueInForceCase { "first_page_on", kAllOn, 1, "off", -1 },
        CueInForceCase { "all_on_up_to_the_page", kAllOn, 3, "off", -1 }),
    [](const auto& info) { return info.param.name; });

TEST(ScenarioPages, CueInForceTellsTheScenariosEncoding)
{
    const ScenarioLines lines(ScenarioText({ { "a.jpg", "春", "2", "3", "春.wav" }, { "b.jpg" } }));
    // Stops the test here if the text is not told as UTF-8, since the cues are expected to repeat
    // this answer.
    ASSERT_EQ(lines.encoding(), TextEncoding::Utf8);
    EXPECT_EQ(ScenarioPages(lines).CueInForce(2).encoding, TextEncoding::Utf8);
    EXPECT_EQ(ScenarioPages(lines).Cue(1).encoding, TextEncoding::Utf8);
}

} // namespace
} // namespace pavo
