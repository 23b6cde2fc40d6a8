#include "check/story_check.h"
#include "picture/jpeg_picture.h"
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
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::PageLines;
using testing::ScenarioText;

const fs::path kTests = fs::path(PAVO_TESTS_DIR);
const fs::path kSounds = kTests / "fixtures" / "sounds";
const fs::path kDemo = kTests.parent_path() / "demo";

// Ten pixels a character; remembers what it measured.
class TenPixelsPerCharacter final : public TextWidth {
public:
    int PixelWidth(const std::string& utf8) override
    {
        measured.push_back(utf8);
        int characters = 0;
        for (const char c : utf8) {
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        }
        return 10 * characters;
    }
    std::vector<std::string> measured;
};

// A story of three pages whose every file is in order; a fault case changes
// one thing.
struct Story {
    Story()
    {
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" }) {
            Picture(name);
        }
        Sound("music.wav");
    }

    void Picture(const std::string& name, int width = kPageWidth, int height = kPageHeight)
    {
        testing::WriteBytes(Data(name), testing::SolidPicture(width, height, { 200, 100, 50 }));
    }
    void Sound(const std::string& name, const char* fixture = "tone_200ms.wav")
    {
        fs::copy_file(kSounds / fixture, Data(name), fs::copy_options::overwrite_existing);
    }
    void File(const std::string& name, const std::string& bytes)
    {
        std::ofstream(Data(name), std::ios::binary) << bytes;
    }
    fs::path Data(const std::string& name) const { return folder.path / "data" / name; }

    CheckReport Check()
    {
        if (!scenario_written) {
            File("data.txt", ScenarioText(pages, end));
        }
        return CheckStory(folder.path, width);
    }

    testing::StoryFolder folder;
    std::vector<PageLines> pages = {
        { "a.jpg", "first", "2", "3", "music.wav", "w" },
        { "b.jpg", "1", "second", "3", "on", "w" },
        { "c.jpg", "1", "2", "third", "on", "w" },
    };
    std::string end = "end";
    bool scenario_written = false; // File("data.txt", ...) was called instead
    TenPixelsPerCharacter width;
};

// What identifies a finding: line, page, severity, code.
using Key = std::tuple<std::int64_t, std::int32_t, Severity, std::string>;

std::vector<Key> KeysOf(const CheckReport& report)
{
    std::vector<Key> keys;
    for (const Finding& finding : report.findings) {
        keys.emplace_back(finding.line, finding.page, finding.severity, finding.code);
    }
    return keys;
}

TEST(StoryCheck, AStoryInOrderHasNoFindings)
{
    Story story;
    const CheckReport report = story.Check();
    EXPECT_TRUE(report.scenario_found);
    EXPECT_EQ(report.encoding, TextEncoding::Cp932);
    EXPECT_THAT(KeysOf(report), ::testing::IsEmpty());
    EXPECT_EQ(CheckExitStatus(report), 0);
    // Every text line shown was measured, as the label shows it.
    EXPECT_THAT(story.width.measured, ElementsAre("first", "second", "third"));
}

// JPEG bytes whose header claims `width` x `height` (libjpeg writes the
// frame header as FF C0, length, precision, height, width).
testing::Bytes WithClaimedSize(testing::Bytes jpeg, int width, int height)
{
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height & 0xFF);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width & 0xFF);
            return jpeg;
        }
    }
    std::abort();
}

// A 640 x 480 picture of noise, whose data is spread over the whole file.
testing::Bytes NoisePicture(bool progressive)
{
    testing::CompressOptions options;
    options.progressive = progressive;
    return testing::RgbPicture(
        kPageWidth, kPageHeight,
        [](int x, int y) {
            const unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
            return testing::Rgb { static_cast<int>(h & 255), static_cast<int>(h >> 8 & 255), 0 };
        },
        options);
}

std::string CutShort(const testing::Bytes& jpeg)
{
    return std::string(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() * 2 / 3));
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
    EXPECT_EQ(report.findings[0].file, "data\\bgm\\gone.wav");
    EXPECT_THAT(report.findings[0].message, ::testing::HasSubstr("sound data\\bgm\\gone.wav is missing"));
    EXPECT_EQ(report.findings[1].file, "data\\漢.jpg");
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

TEST(StoryCheck, EachDistinctTextIsMeasuredOnce)
{
    Story story;
    story.pages[1].text2 = "first";
    story.pages[2].text1 = "first";
    EXPECT_THAT(KeysOf(story.Check()), ::testing::IsEmpty());
    EXPECT_THAT(story.width.measured, ElementsAre("first", "third"));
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
};

class StoryCheckEncoding : public ::testing::TestWithParam<EncodingCase> { };

TEST_P(StoryCheckEncoding, DecidesOnceForTheWholeScenario)
{
    const EncodingCase& c = GetParam();
    Story story;
    story.pages[0].text1 = c.text;
    story.File("data.txt", c.bom + ScenarioText(story.pages, story.end));
    story.scenario_written = true;
    const CheckReport report = story.Check();
    EXPECT_EQ(report.encoding, c.encoding);
    ASSERT_FALSE(story.width.measured.empty());
    EXPECT_EQ(story.width.measured[0], c.shown);
    // The mark of a UTF-8 file is no part of the picture name, and either
    // encoding checks clean: the summary names it.
    EXPECT_THAT(KeysOf(report), ::testing::IsEmpty());
    EXPECT_EQ(CheckExitStatus(report), 0);
    EXPECT_EQ(FormatFindings(report),
        std::string("0 errors, 0 warnings; the scenario is ") + NameOf(c.encoding) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Table, StoryCheckEncoding,
    ::testing::Values(EncodingCase { "ascii", "", "Mike", TextEncoding::Cp932, "Mike" },
        EncodingCase { "cp932_japanese", "", "\x82\xa0\x82\xa2", TextEncoding::Cp932, "あい" },
        EncodingCase { "utf8_japanese", "", "あい", TextEncoding::Utf8, "あい" },
        EncodingCase { "utf8_japanese_with_mark", "\xEF\xBB\xBF", "あい", TextEncoding::Utf8, "あい" },
        // Half-width "ﾃｽ" in CP932 is C3 BD, valid UTF-8 for "ý": no
        // Japanese character in UTF-8, so CP932.
        EncodingCase { "cp932_that_forms_utf8", "", "\xC3\xBD", TextEncoding::Cp932, "ﾃｽ" },
        EncodingCase { "utf8_latin_without_mark", "", "caf\xC3\xA9", TextEncoding::Cp932, "cafﾃｩ" },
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

TEST(FormatFindings, ControlCharactersReachNoTerminal)
{
    CheckReport report;
    report.scenario_found = true;
    report.findings = {
        { 7, 2, E, "picture-missing",
            "picture data\\\x1B]0;owned\x07.jpg\x1B[2J is missing\tnow\x7F\xC2\x9B"
            "1m\x9B",
            "data\\x", "" },
    };
    EXPECT_EQ(FormatFindings(report),
        "data.txt:7: error: picture data\\\\x1B]0;owned\\x07.jpg\\x1B[2J is "
        "missing\\x09now\\x7F\\x9B1m\uFFFD\n"
        "1 error, 0 warnings; the scenario is CP932\n");
}

TEST(FormatFindings, OneLinePerFindingThenTheSummary)
{
    CheckReport report;
    report.scenario_found = true;
    report.encoding = TextEncoding::Utf8;
    report.findings = {
        { 0, 0, W, "unknown-colour", "a colour", "", "" },
        { 7, 2, E, "picture-missing", "picture data\\b.jpg is missing", "data\\b.jpg", "" },
        { 0, 4, E, "no-end-marker", "no end marker", "", "" },
    };
    EXPECT_EQ(FormatFindings(report),
        "data.txt: warning: a colour\n"
        "data.txt:7: error: picture data\\b.jpg is missing\n"
        "data.txt: error: no end marker\n"
        "2 errors, 1 warning; the scenario is UTF-8\n");
    EXPECT_EQ(CheckExitStatus(report), 1);
    report.findings.resize(1);
    EXPECT_EQ(
        FormatFindings(report), "data.txt: warning: a colour\n0 errors, 1 warning; the scenario is UTF-8\n");
    EXPECT_EQ(CheckExitStatus(report), 0);
}

// A small JSON reader for what FormatFindingsJson writes: an array of flat
// objects whose values are strings or integers.
class JsonReader {
public:
    using Object = std::map<std::string, std::string>; // integers kept as their digits

    explicit JsonReader(std::string text)
        : text_(std::move(text))
    {
    }

    std::vector<Object> Array()
    {
        std::vector<Object> objects;
        Expect('[');
        if (Peek() == ']') {
            ++at_;
        } else {
            do {
                objects.push_back(ReadObject());
            } while (Next() == ',');
            Back();
            Expect(']');
        }
        Space();
        if (at_ != text_.size()) {
            throw std::runtime_error("text after the array");
        }
        return objects;
    }

private:
    Object ReadObject()
    {
        Object object;
        Expect('{');
        do {
            const std::string key = String();
            Expect(':');
            if (object.count(key) != 0) {
                throw std::runtime_error("key twice: " + key);
            }
            object[key] = Peek() == '"' ? String() : Integer();
        } while (Next() == ',');
        Back();
        Expect('}');
        return object;
    }

    std::string String()
    {
        Expect('"');
        std::string out;
        for (;;) {
            const char c = Raw();
            if (c == '"') {
                return out;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                throw std::runtime_error("raw control character in a string");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            const char e = Raw();
            const std::map<char, char> simple { { '"', '"' }, { '\\', '\\' }, { '/', '/' }, { 'n', '\n' },
                { 'r', '\r' }, { 't', '\t' }, { 'b', '\b' }, { 'f', '\f' } };
            if (simple.count(e) != 0) {
                out += simple.at(e);
            } else if (e == 'u') {
                const unsigned code = static_cast<unsigned>(std::stoul(text_.substr(at_, 4), nullptr, 16));
                at_ += 4;
                if (code >= 0x80) {
                    throw std::runtime_error("this reader takes \\u escapes of ASCII only");
                }
                out += static_cast<char>(code);
            } else {
                throw std::runtime_error("bad escape");
            }
        }
    }

    std::string Integer()
    {
        Space();
        const std::size_t start = at_;
        while (at_ < text_.size()
            && (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '-')) {
            ++at_;
        }
        if (start == at_) {
            throw std::runtime_error("no value");
        }
        return text_.substr(start, at_ - start);
    }

    void Space()
    {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
            ++at_;
        }
    }
    char Raw()
    {
        if (at_ >= text_.size()) {
            throw std::runtime_error("unexpected end");
        }
        return text_[at_++];
    }
    char Next()
    {
        Space();
        return Raw();
    }
    char Peek()
    {
        Space();
        return at_ < text_.size() ? text_[at_] : '\0';
    }
    void Back() { --at_; }
    void Expect(char c)
    {
        if (Next() != c) {
            throw std::runtime_error(std::string("expected ") + c);
        }
    }

    std::string text_;
    std::size_t at_ = 0;
};

TEST(FormatFindingsJson, ReadsBackAsTheFindings)
{
    CheckReport report;
    report.scenario_found = true;
    report.findings = {
        { 0, 0, W, "unknown-colour", "a \"quoted\" name\tand a tab\nand a line\x01", "", "" },
        { 7, 2, E, "picture-missing", "picture data\\漢.jpg is missing", "data\\漢.jpg", "b.jpg" },
        // A path on disk may hold bytes that are no UTF-8: they are replaced.
        { 13, 3, E, "picture-unreadable", "cannot read /x/\x95\x5c.jpg", "data\\\x95", "" },
    };
    const std::vector<JsonReader::Object> objects = JsonReader(FormatFindingsJson(report)).Array();
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0],
        (JsonReader::Object { { "line", "0" }, { "page", "0" }, { "severity", "warning" },
            { "code", "unknown-colour" }, { "message", "a \"quoted\" name\tand a tab\nand a line\x01" } }));
    EXPECT_EQ(objects[1],
        (JsonReader::Object { { "line", "7" }, { "page", "2" }, { "severity", "error" },
            { "code", "picture-missing" }, { "message", "picture data\\漢.jpg is missing" },
            { "file", "data\\漢.jpg" }, { "suggestion", "b.jpg" } }));
    EXPECT_EQ(objects[2].at("message"), "cannot read /x/\uFFFD\\.jpg");
    EXPECT_EQ(objects[2].at("file"), "data\\\uFFFD");
}

TEST(FormatFindingsJson, AStoryInOrderIsAnEmptyArray)
{
    Story story;
    EXPECT_TRUE(JsonReader(FormatFindingsJson(story.Check())).Array().empty());
}

TEST(FormatFindingsJson, ACheckedStoryReadsBack)
{
    Story story;
    story.end = "End";
    story.pages[0].cue = "musik.wav"; // near music.wav
    const CheckReport report = story.Check();
    const std::vector<JsonReader::Object> objects = JsonReader(FormatFindingsJson(report)).Array();
    ASSERT_EQ(objects.size(), report.findings.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Finding& finding = report.findings[i];
        EXPECT_EQ(objects[i].at("line"), std::to_string(finding.line));
        EXPECT_EQ(objects[i].at("page"), std::to_string(finding.page));
        EXPECT_EQ(objects[i].at("code"), finding.code);
        EXPECT_EQ(objects[i].at("message"), finding.message);
        EXPECT_EQ(objects[i].count("file"), finding.file.empty() ? 0u : 1u);
        EXPECT_EQ(objects[i].count("suggestion"), finding.suggestion.empty() ? 0u : 1u);
    }
}

} // namespace
} // namespace pavo
