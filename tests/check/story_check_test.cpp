#include "check/story_check.h"
#include "picture/jpeg_picture.h"
#include "support/checked_story.h"
#include "support/jpeg_writer.h"
#include "support/scenario_text.h"
#include "support/story_folder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using Severity = Finding::Severity;
using testing::CutShort;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::Key;
using testing::KeysOf;
using testing::NoisePicture;
using testing::PageLines;
using testing::ScenarioText;
using testing::Story;
using testing::TenPixelsPerCharacter;
using testing::WithClaimedSize;

const fs::path kDemo = testing::kTestsFolder.parent_path() / "demo";

TEST(StoryCheck, AStoryInOrderHasNoFindings)
{
    Story story;
    const CheckReport report = story.Check();
    EXPECT_TRUE(report.scenario_found);
    EXPECT_EQ(report.encoding, TextEncoding::Cp932);
    EXPECT_THAT(KeysOf(report), ::testing::IsEmpty());
    EXPECT_EQ(CheckExitStatus(report), 0);
    // Short lines are not laid out: their characters cannot make them wider
    // than the page.
    EXPECT_THAT(story.width.measured, ::testing::IsEmpty());
}

struct FaultCase {
    const char* name;
    std::function<void(Story&)> fault;
    std::vector<Key> findings;
};

class StoryCheckFault : public ::testing::TestWithParam<FaultCase> { };

TEST_P(StoryCheckFault, IsReportedOnItsLineAndPage)
{
    Story story;
    GetParam().fault(story);
    const CheckReport report = story.Check();
    EXPECT_THAT(KeysOf(report), ElementsAreArray(GetParam().findings)) << FormatFindings(report);
    const bool errors = std::any_of(GetParam().findings.begin(), GetParam().findings.end(),
        [](const Key& key) { return std::get<2>(key) == Severity::Error; });
    EXPECT_EQ(CheckExitStatus(report), errors ? 1 : 0);
}

constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;

// The three pages are lines 1-6, 7-12 and 13-18; the end marker is line 19.
INSTANTIATE_TEST_SUITE_P(Table, StoryCheckFault,
    ::testing::Values(
        // Pictures: page 2's is preloaded while page 1 is shown.
        FaultCase { "picture_missing", [](Story& s) { fs::remove(s.Data("b.jpg")); },
            { { 7, 2, E, "picture-missing" } } },
        FaultCase { "picture_not_jpeg", [](Story& s) { s.File("b.jpg", "GIF89a, not a JPEG"); },
            { { 7, 2, E, "picture-not-jpeg" } } },
        // A picture cut short shows as far as it decodes: a warning, not an
        // error.
        FaultCase { "picture_cut_short",
            [](Story& s) { s.File("c.jpg", CutShort(NoisePicture(false))); },
            { { 13, 3, W, "picture-stops-early" } } },
        FaultCase { "progressive_picture_cut_short",
            [](Story& s) { s.File("c.jpg", CutShort(NoisePicture(true))); },
            { { 13, 3, W, "picture-stops-early" } } },
        FaultCase { "picture_empty", [](Story& s) { s.File("c.jpg", ""); },
            { { 13, 3, E, "picture-decode-failed" } } },
        FaultCase { "picture_of_too_many_scans",
            [](Story& s) {
                testing::CompressOptions progressive;
                progressive.progressive = true;
                testing::WriteBytes(s.Data("c.jpg"),
                    testing::RepeatLastScan(testing::RgbPicture(
                                                640, 480,
                                                [](int x, int y) {
                                                    return testing::Rgb { x % 256, y % 256, 0 };
                                                },
                                                progressive),
                        JpegPicture::kMaxScans));
            },
            { { 13, 3, E, "picture-decode-failed" } } },
        FaultCase { "picture_above_the_pixel_limit",
            [](Story& s) {
                testing::WriteBytes(s.Data("a.jpg"),
                    WithClaimedSize(testing::SolidPicture(16, 16, { 0, 0, 0 }), 10000, 5001));
            },
            { { 1, 1, E, "picture-too-many-pixels" } } },
        FaultCase { "picture_a_folder",
            [](Story& s) {
                s.pages[1].picture = "bg\\";
                fs::create_directory(s.Data("bg"));
            },
            { { 7, 2, E, "picture-unreadable" } } },
        FaultCase { "picture_larger", [](Story& s) { s.Picture("b.jpg", 641, 480); },
            { { 7, 2, W, "picture-too-large" } } },
        FaultCase { "picture_800x600", [](Story& s) { s.Picture("c.jpg", 800, 600); },
            { { 13, 3, W, "picture-too-large" } } },
        // A name one letter off is still missing; the finding names the file
        // meant (tested below).
        FaultCase { "picture_name_near_a_file", [](Story& s) { s.pages[1].picture = "bb.jpg"; },
            { { 7, 2, E, "picture-missing" } } },
        FaultCase { "picture_smaller", [](Story& s) { s.Picture("b.jpg", 640, 479); },
            { { 7, 2, W, "picture-too-small" } } },
        FaultCase { "picture_name_case", [](Story& s) { s.pages[2].picture = "C.JPG"; },
            { { 13, 3, W, "name-case" } } },
        FaultCase { "picture_name_converted",
            [](Story& s) {
                s.pages[1].picture = "\x95\x5c.jpg"; // 表.jpg in CP932
                s.Picture("表.jpg");
            },
            { { 7, 2, W, "name-converted" } } },
        // Pages 2 and 3 named as unzip wrote them from a Windows zip: told
        // once for the story.
        FaultCase { "pictures_unpacked_as_cp437",
            [](Story& s) {
                s.pages[1].picture = "\x95\x5c.jpg"; // 表.jpg in CP932, "ò\.jpg" read as CP437
                s.Picture("ò\\.jpg");
                s.pages[2].picture = "\x8e\x86.jpg"; // 紙.jpg, "Äå.jpg"
                s.Picture("Äå.jpg");
            },
            { { 7, 2, W, "names-unpacked-as-cp437" } } },
        FaultCase { "picture_missing_on_two_pages",
            [](Story& s) {
                s.pages[0].picture = "x.jpg";
                s.pages[2].picture = "x.jpg";
            },
            { { 1, 1, E, "picture-missing" }, { 13, 3, E, "picture-missing" } } },
        FaultCase { "picture_repeated_on_the_next_page_is_read_once",
            [](Story& s) { s.pages[1].picture = "a.jpg"; }, {} },
        // Sounds: the cue of page 1 is applied at start-up.
        FaultCase { "sound_missing", [](Story& s) { fs::remove(s.Data("music.wav")); },
            { { 5, 1, E, "sound-missing" } } },
        FaultCase { "sound_refused", [](Story& s) { s.Sound("music.wav", "zero_channels.wav"); },
            { { 5, 1, E, "sound-refused" } } },
        FaultCase { "sound_of_another_kind",
            [](Story& s) {
                s.pages[1].cue = "music.aac";
                s.Sound("music.aac");
            },
            { { 11, 2, E, "sound-unsupported" } } },
        FaultCase { "sound_midi_and_ogg",
            [](Story& s) {
                s.pages[0].cue = "song.mid";
                s.pages[1].cue = "song.ogg";
                s.Sound("song.mid", "tone_500ms.mid");
                s.Sound("song.ogg", "tone_200ms.ogg");
            },
            {} },
        FaultCase {
            "sound_name_case", [](Story& s) { s.pages[0].cue = "MUSIC.WAV"; }, { { 5, 1, W, "name-case" } } },
        FaultCase { "empty_cue", [](Story& s) { s.pages[0].cue = ""; }, { { 5, 1, E, "empty-cue" } } },
        FaultCase { "first_cue_off", [](Story& s) { s.pages[0].cue = "off"; }, {} },
        FaultCase { "first_cue_on", [](Story& s) { s.pages[0].cue = "on"; }, {} },
        // A cue that is almost a keyword is one error, not a sound finding too.
        FaultCase { "cue_in_capitals", [](Story& s) { s.pages[1].cue = "ON"; },
            { { 11, 2, E, "cue-near-miss" } } },
        FaultCase { "cue_with_a_blank", [](Story& s) { s.pages[1].cue = "off "; },
            { { 11, 2, E, "cue-near-miss" } } },
        FaultCase { "cue_in_full_width_letters",
            [](Story& s) { s.pages[1].cue = "\x82\x8f\x82\x8e"; }, // ｏｎ in CP932
            { { 11, 2, E, "cue-near-miss" } } },
        // The last page's cue is never applied, so never opened either.
        FaultCase {
            "last_cue_off", [](Story& s) { s.pages[2].cue = "off"; }, { { 17, 3, W, "last-cue-unused" } } },
        FaultCase { "last_cue_a_missing_file", [](Story& s) { s.pages[2].cue = "gone.wav"; },
            { { 17, 3, W, "last-cue-unused" } } },
        // The end of the story.
        // The end of the story. Without a marker the finding is on the last
        // line, or on the line where the marker is due when there is one.
        FaultCase { "no_end_marker", [](Story& s) { s.end = ""; }, { { 18, 3, E, "no-end-marker" } } },
        FaultCase { "no_end_marker_but_a_picture_line", [](Story& s) { s.end = "d.jpg"; },
            { { 19, 4, E, "no-end-marker" } } },
        FaultCase { "no_end_marker_but_a_blank_line", [](Story& s) { s.end = " "; },
            { { 19, 4, E, "no-end-marker" } } },
        // Almost the marker: one error on its line, and the story is checked
        // as ending there.
        FaultCase { "end_in_capitals", [](Story& s) { s.end = "End"; }, { { 19, 4, E, "end-marker-near-miss" } } },
        FaultCase {
            "end_with_a_blank", [](Story& s) { s.end = "end "; }, { { 19, 4, E, "end-marker-near-miss" } } },
        FaultCase { "end_in_full_width_letters",
            [](Story& s) { s.end = "\x82\x64\x82\x6d\x82\x63"; }, // ＥＮＤ in CP932
            { { 19, 4, E, "end-marker-near-miss" } } },
        FaultCase { "end_in_capitals_with_the_last_cue_a_file",
            [](Story& s) {
                s.end = "END";
                s.pages[2].cue = "gone.wav";
            },
            { { 17, 3, W, "last-cue-unused" }, { 19, 4, E, "end-marker-near-miss" } } },
        FaultCase { "end_in_capitals_then_more_pages",
            [](Story& s) {
                s.File("data.txt",
                    ScenarioText(s.pages, "End") + ScenarioText({ { "gone.jpg", "x", "2", "3", "gone.wav", "w" } }));
                s.scenario_written = true;
            },
            { { 19, 4, E, "end-marker-near-miss" }, { 20, 0, W, "lines-after-end" } } },
        // Only a picture position holds the marker.
        FaultCase { "end_as_a_text_line", [](Story& s) { s.pages[1].text1 = "End"; }, {} },
        FaultCase { "one_page", [](Story& s) { s.pages.resize(1); }, { { 7, 1, E, "one-page" } } },
        FaultCase { "too_few_lines",
            [](Story& s) {
                s.File("data.txt", "a.jpg\r\nfirst\r\n2\r\n3\r\nmusic.wav\r\nw\r\n");
                s.scenario_written = true;
            },
            { { 6, 1, E, "too-few-lines" } } },
        FaultCase { "page_one_cut_short",
            [](Story& s) {
                s.File("data.txt", "a.jpg\r\nfirst\r\n");
                s.scenario_written = true;
            },
            { { 2, 1, E, "too-few-lines" } } },
        FaultCase { "empty_scenario",
            [](Story& s) {
                s.File("data.txt", "");
                s.scenario_written = true;
            },
            { { 0, 1, E, "too-few-lines" } } },
        FaultCase { "lines_after_end",
            [](Story& s) {
                s.File("data.txt", ScenarioText(s.pages) + "\r\n  \r\nmore.jpg\r\n");
                s.scenario_written = true;
            },
            { { 22, 0, W, "lines-after-end" } } },
        FaultCase { "blank_lines_after_end",
            [](Story& s) {
                s.File("data.txt", ScenarioText(s.pages) + "\r\n\t\r\n");
                s.scenario_written = true;
            },
            {} },
        // Text and colour.
        FaultCase {
            "unknown_colour", [](Story& s) { s.pages[0].colour = "Y"; }, { { 6, 1, W, "unknown-colour" } } },
        FaultCase { "later_colour_lines_unused", [](Story& s) { s.pages[1].colour = "purple"; }, {} },
        FaultCase { "text_too_wide", [](Story& s) { s.pages[1].text2 = std::string(65, 'x'); },
            { { 9, 2, W, "text-too-wide" } } },
        FaultCase { "text_just_fits", [](Story& s) { s.pages[1].text2 = std::string(64, 'x'); }, {} },
        // 32 kanji are 64 bytes in CP932 but 32 characters on screen.
        FaultCase { "text_measured_as_decoded",
            [](Story& s) {
                s.pages[1].text2.clear();
                for (int i = 0; i < 64; ++i) {
                    s.pages[1].text2 += "\x8a\xbf";
                }
            },
            {} },
        FaultCase { "invalid_cp932", [](Story& s) { s.pages[0].text1 = "first\xFF"; },
            { { 2, 1, W, "invalid-cp932" } } },
        // The encoding.
        FaultCase { "utf8_scenario", [](Story& s) { s.pages[2].text3 = "おやすみ"; }, {} },
        FaultCase { "byte_order_mark_in_cp932",
            [](Story& s) {
                s.File("data.txt", "\xEF\xBB\xBF" + ScenarioText(s.pages, s.end));
                s.scenario_written = true;
            },
            { { 1, 1, W, "byte-order-mark" }, { 1, 1, E, "picture-missing" } } }),
    [](const auto& info) { return info.param.name; });

TEST(StoryCheck, FindingsNameTheFileAsTheScenarioWritesIt)
{
    Story story;
    story.pages[1].picture = "\x8a\xbf.jpg"; // 漢.jpg
    story.pages[0].cue = "bgm\\gone.wav";
    const CheckReport report = story.Check();
    ASSERT_EQ(report.findings.size(), 2u);
    EXPECT_EQ(report.findings[0].name, "data\\bgm\\gone.wav");
    EXPECT_TRUE(report.findings[0].file.empty()); // nothing found
    EXPECT_THAT(report.findings[0].message, ::testing::HasSubstr("sound data\\bgm\\gone.wav is missing"));
    EXPECT_EQ(report.findings[1].name, "data\\漢.jpg");
    EXPECT_THAT(report.findings[1].message, ::testing::HasSubstr("picture data\\漢.jpg is missing"));
}

TEST(StoryCheck, AMissingNameNamesTheFileMeant)
{
    Story story;
    story.pages[1].picture = "tuki.jpg"; // one letter left out
    story.Picture("tsuki.jpg");
    story.pages[0].cue = "music.mp3"; // another extension
    story.pages[2].picture = "zzz.jpg"; // near nothing
    story.pages[1].cue = "bgm\\gone.wav"; // in a folder, as written
    fs::create_directory(story.Data("bgm"));
    story.Sound("bgm/done.wav");
    const CheckReport report = story.Check();
    std::vector<std::pair<std::string, std::string>> suggested;
    for (const Finding& finding : report.findings) {
        suggested.emplace_back(finding.code, finding.suggestion);
    }
    EXPECT_THAT(suggested,
        ElementsAre(std::pair<std::string, std::string>("sound-missing", "music.wav"),
            std::pair<std::string, std::string>("picture-missing", "tsuki.jpg"),
            std::pair<std::string, std::string>("sound-missing", "bgm\\done.wav"),
            std::pair<std::string, std::string>("picture-missing", "")))
        << FormatFindings(report);
    EXPECT_THAT(report.findings[1].message, ::testing::EndsWith("; did you mean \"tsuki.jpg\"?"));
    EXPECT_THAT(report.findings[3].message, ::testing::Not(::testing::HasSubstr("did you mean")));
    EXPECT_THAT(FormatFindingsJson(report), ::testing::HasSubstr("\"suggestion\": \"tsuki.jpg\""));
}

TEST(StoryCheck, ALargePictureIsCutOffNotScrolled)
{
    Story story;
    story.Picture("b.jpg", 800, 600);
    const CheckReport report = story.Check();
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_THAT(report.findings[0].message,
        ::testing::HasSubstr(
            "is 800x600, larger than the 640x480 picture area: only its top-left 640x480 is shown"));
    EXPECT_THAT(report.findings[0].message, ::testing::Not(::testing::HasSubstr("scroll bars:")));
}

// Laying a line out is most of what checking it costs: only a line whose
// characters add up to nearly the page's width or more is laid out, as its
// label shows it, and so is one whose '&' or control characters lay out
// unlike their widths alone.
TEST(StoryCheck, OnlyALineThatCouldBeWiderThanThePageIsLaidOut)
{
    Story story;
    story.pages[0].text1 = std::string(63, 'x'); // 630 px: 8 px of margin to the page's edge
    story.pages[1].text2 = std::string(64, 'y'); // 640 px: could be wider
    story.pages[2].text1 = "R&D";
    story.pages[2].text3 = std::string(70, 'z');
    const CheckReport report = story.Check();
    EXPECT_THAT(KeysOf(report), ElementsAre(Key { 16, 3, W, "text-too-wide" }));
    EXPECT_THAT(story.width.measured, ElementsAre(std::string(64, 'y'), "R&D", std::string(70, 'z')));
}

TEST(StoryCheck, BlankLinesAfterTheEndAreNotKept)
{
    // Four million blank lines: kept as lines, they would take 64 MB.
    Story story;
    story.File("data.txt", ScenarioText(story.pages) + std::string(4'000'000, '\n') + "more.jpg\n");
    story.scenario_written = true;
    const CheckReport report = story.Check();
    EXPECT_THAT(KeysOf(report), ElementsAre(Key { 4'000'020, 0, W, "lines-after-end" }));
}

TEST(StoryCheck, TheDecodersRefusalIsInTheMessage)
{
    Story story;
    story.Sound("music.wav", "zero_channels.wav");
    story.File("b.jpg", "");
    testing::WriteBytes(
        story.Data("c.jpg"), WithClaimedSize(testing::SolidPicture(16, 16, { 0, 0, 0 }), 10000, 5001));
    const CheckReport report = story.Check();
    ASSERT_EQ(report.findings.size(), 3u);
    EXPECT_THAT(
        report.findings[0].message, ::testing::HasSubstr("the player refuses sound data\\music.wav: "));
    EXPECT_EQ(report.findings[1].message, "the decoder fails on picture data\\b.jpg: the file is empty");
    EXPECT_THAT(report.findings[2].message, ::testing::HasSubstr("at most 50000000 pixels"));
}

TEST(StoryCheck, WithoutAScenarioTheStatusIsTwo)
{
    testing::StoryFolder folder;
    TenPixelsPerCharacter width;
    const CheckReport report = CheckStory(folder.path, width);
    EXPECT_FALSE(report.scenario_found);
    EXPECT_THAT(KeysOf(report), ElementsAre(Key { 0, 0, E, "no-scenario" }));
    EXPECT_EQ(CheckExitStatus(report), 2);
    EXPECT_THAT(FormatFindings(report), ::testing::EndsWith("\n1 error, 0 warnings; no scenario\n"));
}

TEST(StoryCheck, TheScenarioIsFoundAsThePlayerFindsIt)
{
    Story story;
    story.File("data.txt", ScenarioText(story.pages, story.end));
    fs::rename(story.folder.path / "data", story.folder.path / "Data");
    fs::rename(story.folder.path / "Data" / "data.txt", story.folder.path / "Data" / "DATA.TXT");
    story.scenario_written = true;
    const CheckReport report = story.Check();
    EXPECT_TRUE(report.scenario_found);
    // The folder's case shows in every name found through it.
    EXPECT_EQ(report.findings.size(), 4u);
    for (const Finding& finding : report.findings) {
        EXPECT_EQ(finding.code, "name-case");
    }
    EXPECT_EQ(CheckExitStatus(report), 0);
}

// The encoding decision, end to end: what the check reports, and the text
// as the labels would show it.
struct EncodingCase {
    const char* name;
    std::string bom;
    std::string text; // page 1's first text line
    TextEncoding encoding;
    std::string shown;
    bool utf8_read_as_cp932 = false; // valid UTF-8 beyond ASCII, read as CP932: warned
};

class StoryCheckEncoding : public ::testing::TestWithParam<EncodingCase> { };

TEST_P(StoryCheckEncoding, DecidesOnceForTheWholeScenario)
{
    const EncodingCase& c = GetParam();
    Story story;
    story.pages[0].text1 = c.text;
    story.File("data.txt", c.bom + ScenarioText(story.pages, story.end));
    story.scenario_written = true;
    story.width.character_width = kPageWidth; // every line laid out, as shown
    const CheckReport report = story.Check();
    EXPECT_EQ(report.encoding, c.encoding);
    ASSERT_FALSE(story.width.measured.empty());
    EXPECT_EQ(story.width.measured[0], c.shown);
    // The mark of a UTF-8 file is no part of the picture name, and either
    // encoding checks clean but for UTF-8 read as CP932: the summary names
    // the encoding.
    const std::vector<Key> warned = { { 2, 1, W, "utf8-read-as-cp932" } };
    EXPECT_EQ(KeysOf(report), c.utf8_read_as_cp932 ? warned : std::vector<Key> {}) << FormatFindings(report);
    EXPECT_EQ(CheckExitStatus(report), 0);
    EXPECT_THAT(FormatFindings(report),
        ::testing::EndsWith(std::string(c.utf8_read_as_cp932 ? "0 errors, 1 warning" : "0 errors, 0 warnings")
            + "; the scenario is " + NameOf(c.encoding) + "\n"));
}

INSTANTIATE_TEST_SUITE_P(Table, StoryCheckEncoding,
    ::testing::Values(EncodingCase { "ascii", "", "Mike", TextEncoding::Cp932, "Mike" },
        EncodingCase { "cp932_japanese", "", "\x82\xa0\x82\xa2", TextEncoding::Cp932, "あい" },
        EncodingCase { "utf8_japanese", "", "あい", TextEncoding::Utf8, "あい" },
        EncodingCase { "utf8_japanese_with_mark", "\xEF\xBB\xBF", "あい", TextEncoding::Utf8, "あい" },
        // Half-width "ﾃｽ" in CP932 is C3 BD, valid UTF-8 for "ý": no
        // Japanese character in UTF-8, so CP932.
        EncodingCase { "cp932_that_forms_utf8", "", "\xC3\xBD", TextEncoding::Cp932, "ﾃｽ", true },
        EncodingCase { "utf8_latin_without_mark", "", "caf\xC3\xA9", TextEncoding::Cp932, "cafﾃｩ", true },
        EncodingCase { "utf8_latin_with_mark", "\xEF\xBB\xBF", "caf\xC3\xA9", TextEncoding::Utf8, "café" },
        EncodingCase { "utf8_full_width_letters", "", "\xEF\xBC\xA1", TextEncoding::Utf8, "Ａ" }),
    [](const auto& info) { return info.param.name; });

TEST(StoryCheck, AUtf8ScenariosNamesAreLookedUpAsWritten)
{
    Story story;
    story.pages[1].picture = "春.jpg";
    story.pages[0].cue = "音.wav";
    story.Picture("春.jpg");
    story.Sound("音.wav");
    const CheckReport report = story.Check();
    EXPECT_EQ(report.encoding, TextEncoding::Utf8);
    EXPECT_THAT(KeysOf(report), ::testing::IsEmpty());
}

TEST(StoryCheck, TheDemoStoryHasNoErrors)
{
    TenPixelsPerCharacter width;
    const CheckReport report = CheckStory(kDemo, width);
    ASSERT_TRUE(report.scenario_found);
    EXPECT_EQ(report.encoding, TextEncoding::Cp932);
    EXPECT_EQ(CheckExitStatus(report), 0) << FormatFindings(report);
    // What the demo shows on purpose: a name in another case, and a last cue
    // that is not applied.
    EXPECT_THAT(
        KeysOf(report), ElementsAre(Key { 7, 2, W, "name-case" }, Key { 35, 6, W, "last-cue-unused" }))
        << FormatFindings(report);
}

} // namespace
} // namespace pavo

namespace pavo {
namespace {

// "Café" in a scenario saved as UTF-8 without Japanese text reads as CP932:
// one warning quotes the line both ways and says how to settle it.
TEST(StoryCheck, Utf8ReadAsCp932QuotesItsFirstSuchLineBothWays)
{
    Story story;
    story.pages[1].text2 = "Caf\xC3\xA9";
    story.pages[2].text3 = "na\xC3\xAFve"; // a second line beyond ASCII: still one warning
    const CheckReport report = story.Check();
    ASSERT_THAT(KeysOf(report), ElementsAre(Key { 9, 2, Severity::Warning, "utf8-read-as-cp932" }));
    const std::string& message = report.findings[0].message;
    EXPECT_THAT(message, ::testing::HasSubstr("line 9 reads \"Cafﾃｩ\", as UTF-8 it would read \"Café\""));
    EXPECT_THAT(message, ::testing::HasSubstr("byte-order mark"));
    EXPECT_THAT(message, ::testing::HasSubstr("iconv -f UTF-8 -t CP932"));
    // A byte-order mark settles it: no warning.
    story.File("data.txt", "\xEF\xBB\xBF" + ScenarioText(story.pages, story.end));
    story.scenario_written = true;
    const CheckReport marked = story.Check();
    EXPECT_EQ(marked.encoding, TextEncoding::Utf8);
    EXPECT_THAT(KeysOf(marked), ::testing::IsEmpty());
}

TEST(StoryCheck, ANameFoundOnlyIgnoringCaseSaysWhatOtherPlayersMeet)
{
    Story story;
    story.pages[2].picture = "C.JPG";
    const CheckReport report = story.Check();
    ASSERT_EQ(report.findings.size(), 1u);
    EXPECT_EQ(report.findings[0].message,
        "picture data\\C.JPG is found here only by ignoring letter case (as " + story.Data("c.jpg").string()
            + "), and is missing for players that tell case apart");
}

// --watch learns what to watch from the check: the scenario and every file
// the player reaches, found or not, each once.
TEST(StoryCheck, TheReportListsEveryFileTheStoryReads)
{
    Story story;
    story.pages[1].picture = "gone.jpg";
    story.pages[2].picture = "A.JPG";
    story.pages[2].cue = "music.wav"; // the last page's cue: never opened
    const CheckReport report = story.Check();
    EXPECT_THAT(report.files,
        ::testing::UnorderedElementsAre(
            story.Data("data.txt"), story.Data("a.jpg"), story.Data("gone.jpg"), story.Data("music.wav")));
}

} // namespace
} // namespace pavo

namespace pavo {
namespace {

std::vector<std::string> CodesInTheWay(Story& story, std::int32_t page)
{
    const CheckReport report = story.Check();
    std::vector<std::string> codes;
    for (const Finding& finding : FindingsInTheWay(report, story.folder.path, page)) {
        codes.push_back(std::to_string(finding.line) + " " + finding.code);
    }
    return codes;
}

// F5 keeps the story on screen when the story read again cannot be shown at
// its page: the errors on the lines showing that page reads are in the way,
// the others are not.
TEST(FindingsInTheWay, AreThoseOnTheLinesShowingThePageReads)
{
    Story story;
    story.pages[1].picture = "gardn.jpg";
    // Page 1 preloads page 2's picture; page 3 reads its own and page 2's
    // cue in force, "on", then page 1's.
    EXPECT_THAT(CodesInTheWay(story, 1), ElementsAre("7 picture-missing"));
    EXPECT_THAT(CodesInTheWay(story, 2), ElementsAre("7 picture-missing"));
    EXPECT_THAT(CodesInTheWay(story, 3), ::testing::IsEmpty());
    // A page the scenario lacks opens as its last page.
    EXPECT_THAT(CodesInTheWay(story, 9), ::testing::IsEmpty());

    story.pages[1].picture = "b.jpg";
    story.pages[0].cue = "gone.wav";
    EXPECT_THAT(CodesInTheWay(story, 1), ElementsAre("5 sound-missing"));
    EXPECT_THAT(CodesInTheWay(story, 3), ElementsAre("5 sound-missing"));
    story.pages[2].cue = "off"; // the cue in force at page 3 is its own
    story.pages[2].picture = "C.JPG"; // a warning is never in the way
    EXPECT_THAT(CodesInTheWay(story, 3), ::testing::IsEmpty());
}

TEST(FindingsInTheWay, AScenarioThatCannotShowPageOneIsInTheWayEverywhere)
{
    Story story;
    story.File("data.txt", "a.jpg\r\nfirst\r\n");
    story.scenario_written = true;
    EXPECT_THAT(CodesInTheWay(story, 1), ElementsAre("2 too-few-lines"));
    EXPECT_THAT(CodesInTheWay(story, 4), ElementsAre("2 too-few-lines"));
    fs::remove(story.Data("data.txt"));
    EXPECT_THAT(CodesInTheWay(story, 1), ElementsAre("0 no-scenario"));
}

} // namespace
} // namespace pavo
