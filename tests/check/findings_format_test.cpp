// The findings as editors and CI read them: every code, in the text lines
// compilers write (read back as Vim's errorformat reads them) and in the
// JSON document; and every code listed in the README and the manual page.

#include "check/story_check.h"
#include "picture/jpeg_picture.h"
#include "support/checked_story.h"
#include "support/json_value.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using Severity = Finding::Severity;
using testing::JsonReader;
using testing::JsonValue;
using testing::ScenarioText;
using testing::Story;

constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;

// One entry of a quickfix list, read from a line as Vim reads it with
//   errorformat=%f:%l:%c:\ %t%*[^:]:\ %m,%f:\ %t%*[^:]:\ %m
// (%f a file name up to a colon, %t the type's first letter).
struct QuickfixEntry {
    std::string file;
    std::int64_t line = 0; // 0: none
    int column = 0;
    char type = 0; // 'e' or 'w'
    std::string message;
};

std::optional<QuickfixEntry> ReadQuickfix(const std::string& text)
{
    static const std::regex with_line(R"(^([^:]+):([0-9]+):([0-9]+): ([a-z])[^:]*: (.*)$)");
    static const std::regex without_line(R"(^([^:]+): ([a-z])[^:]*: (.*)$)");
    std::smatch match;
    if (std::regex_match(text, match, with_line)) {
        return QuickfixEntry { match[1], std::stoll(match[2]), std::stoi(match[3]), match[4].str()[0],
            match[5] };
    }
    if (std::regex_match(text, match, without_line)) {
        return QuickfixEntry { match[1], 0, 0, match[2].str()[0], match[3] };
    }
    return std::nullopt;
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A story whose check finds `code`.
struct CodeCase {
    const char* code;
    std::function<void(Story&)> fault;
};

void Scenario(Story& story, const std::string& text)
{
    story.File("data.txt", text);
    story.scenario_written = true;
}

const std::vector<CodeCase>& CodeCases()
{
    static const std::vector<CodeCase> cases = {
        { "no-scenario", [](Story& s) { s.scenario_written = true; } },
        { "too-few-lines", [](Story& s) { Scenario(s, "a.jpg\r\nfirst\r\n"); } },
        { "no-end-marker", [](Story& s) { s.end = ""; } },
        { "end-marker-near-miss", [](Story& s) { s.end = "End"; } },
        { "one-page", [](Story& s) { s.pages.resize(1); } },
        { "picture-missing", [](Story& s) { s.pages[1].picture = "bb.jpg"; } },
        { "picture-unreadable",
            [](Story& s) {
                s.pages[1].picture = "bg\\";
                fs::create_directory(s.Data("bg"));
            } },
        { "picture-file-too-large",
            [](Story& s) { fs::resize_file(s.Data("b.jpg"), JpegPicture::kMaxFileBytes + 1); } },
        { "picture-not-jpeg", [](Story& s) { s.File("b.jpg", "GIF89a, not a JPEG"); } },
        { "picture-too-many-pixels",
            [](Story& s) {
                testing::WriteBytes(s.Data("a.jpg"),
                    testing::WithClaimedSize(testing::SolidPicture(16, 16, { 0, 0, 0 }), 10000, 5001));
            } },
        { "picture-decode-failed", [](Story& s) { s.File("c.jpg", ""); } },
        { "cue-near-miss", [](Story& s) { s.pages[1].cue = "ON"; } },
        { "empty-cue", [](Story& s) { s.pages[0].cue = ""; } },
        { "sound-missing", [](Story& s) { s.pages[0].cue = "musik.wav"; } },
        { "sound-unreadable",
            [](Story& s) {
                s.pages[1].cue = "bgm.wav";
                fs::create_directory(s.Data("bgm.wav"));
            } },
        { "sound-unsupported",
            [](Story& s) {
                s.pages[1].cue = "music.aac";
                s.Sound("music.aac");
            } },
        { "sound-refused", [](Story& s) { s.Sound("music.wav", "zero_channels.wav"); } },
        { "byte-order-mark", [](Story& s) { Scenario(s, "\xEF\xBB\xBF" + ScenarioText(s.pages, s.end)); } },
        { "utf8-read-as-cp932", [](Story& s) { s.pages[1].text2 = "caf\xC3\xA9"; } },
        { "invalid-cp932", [](Story& s) { s.pages[0].text1 = "first\xFF"; } },
        { "unknown-colour", [](Story& s) { s.pages[0].colour = "Y"; } },
        { "name-case", [](Story& s) { s.pages[2].picture = "C.JPG"; } },
        { "name-converted",
            [](Story& s) {
                s.pages[1].picture = "\x95\x5c.jpg"; // 表.jpg in CP932
                s.Picture("表.jpg");
            } },
        { "names-unpacked-as-cp437",
            [](Story& s) {
                s.pages[1].picture = "\x95\x5c.jpg";
                s.Picture("ò\\.jpg");
            } },
        { "picture-too-large", [](Story& s) { s.Picture("b.jpg", 641, 480); } },
        { "picture-too-small", [](Story& s) { s.Picture("b.jpg", 640, 479); } },
        { "picture-stops-early",
            [](Story& s) { s.File("c.jpg", testing::CutShort(testing::NoisePicture(false))); } },
        { "text-too-wide", [](Story& s) { s.pages[1].text2 = std::string(65, 'x'); } },
        { "text-hard-to-read",
            [](Story& s) {
                s.Picture("b.jpg", 640, 480, { 255, 255, 255 });
            } },
        { "lines-after-end", [](Story& s) { Scenario(s, ScenarioText(s.pages) + "more.jpg\r\n"); } },
        { "last-cue-unused", [](Story& s) { s.pages[2].cue = "off"; } },
        { "sound-silent", [](Story& s) { s.Sound("music.wav", "no_samples.wav"); } },
    };
    return cases;
}

TEST(FindingCodes, EachIsListedOnceAndFoundByACase)
{
    std::set<std::string> listed;
    for (const FindingCode& code : FindingCodes()) {
        EXPECT_TRUE(listed.insert(code.code).second) << code.code;
        EXPECT_TRUE(std::regex_match(code.code, std::regex("[a-z0-9]+(-[a-z0-9]+)*"))) << code.code;
    }
    std::set<std::string> cased;
    for (const CodeCase& c : CodeCases()) {
        cased.insert(c.code);
    }
    EXPECT_EQ(cased, listed);
}

std::string TextOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

TEST(FindingCodes, TheReadmeAndTheManualPageListEveryCode)
{
    const fs::path top = testing::kTestsFolder.parent_path();
    const std::string readme = TextOf(top / "README.md");
    const std::string manual = TextOf(top / "share" / "man" / "pavolinde.1.in");
    for (const FindingCode& code : FindingCodes()) {
        std::string roff = code.code;
        for (std::size_t at = roff.find('-'); at != std::string::npos; at = roff.find('-', at + 2)) {
            roff.replace(at, 1, "\\-");
        }
        EXPECT_THAT(readme, ::testing::HasSubstr("`" + std::string(code.code) + "`")) << code.code;
        EXPECT_THAT(manual, ::testing::HasSubstr(".B " + roff + "\n")) << code.code;
    }
}

class FindingFormats : public ::testing::TestWithParam<CodeCase> { };

// Each finding of the story comes back from the text line and from the
// JSON document as the check made it.
TEST_P(FindingFormats, EveryFindingReadsBackFromTextAndJson)
{
    Story story;
    GetParam().fault(story);
    const CheckReport report = story.Check();
    const auto found = std::find_if(report.findings.begin(), report.findings.end(),
        [](const Finding& finding) { return finding.code == GetParam().code; });
    ASSERT_NE(found, report.findings.end()) << FormatFindings(report);
    const auto listed = std::find_if(FindingCodes().begin(), FindingCodes().end(),
        [](const FindingCode& code) { return code.code == std::string(GetParam().code); });
    ASSERT_NE(listed, FindingCodes().end());
    EXPECT_EQ(found->severity, listed->severity);
    EXPECT_EQ(report.scenario, story.Data("data.txt"));

    const std::vector<std::string> lines = LinesOf(FormatFindings(report));
    ASSERT_EQ(lines.size(), report.findings.size() + 1);
    const JsonValue json = JsonReader(FormatFindingsJson(report)).Document();
    EXPECT_EQ(json["version"].Integer(), 1);
    EXPECT_EQ(json["scenario"].String(), report.scenario.string());
    if (report.scenario_found) {
        EXPECT_EQ(json["encoding"].String(), NameOf(report.encoding));
    } else {
        EXPECT_TRUE(json["encoding"].IsNull());
    }
    const JsonValue::Array& objects = json["findings"].Items();
    ASSERT_EQ(objects.size(), report.findings.size());
    std::int64_t errors = 0;
    for (std::size_t i = 0; i < report.findings.size(); ++i) {
        const Finding& finding = report.findings[i];
        SCOPED_TRACE(lines[i]);
        EXPECT_NE(std::find_if(FindingCodes().begin(), FindingCodes().end(),
                      [&](const FindingCode& code) { return finding.code == code.code; }),
            FindingCodes().end());
        errors += finding.severity == E ? 1 : 0;

        const std::optional<QuickfixEntry> entry = ReadQuickfix(lines[i]);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->file, report.scenario.string());
        EXPECT_EQ(entry->line, finding.line);
        EXPECT_EQ(entry->column, finding.line > 0 ? 1 : 0);
        EXPECT_EQ(entry->type, finding.severity == E ? 'e' : 'w');
        EXPECT_EQ(entry->message, finding.message + " [" + finding.code + "]");

        const JsonValue& object = objects[i];
        EXPECT_EQ(object.Members().size(), 9u);
        EXPECT_EQ(object["path"].String(), report.scenario.string());
        if (finding.line > 0) {
            EXPECT_EQ(object["line"].Integer(), finding.line);
        } else {
            EXPECT_TRUE(object["line"].IsNull());
        }
        if (finding.page > 0) {
            EXPECT_EQ(object["page"].Integer(), finding.page);
        } else {
            EXPECT_TRUE(object["page"].IsNull());
        }
        EXPECT_EQ(object["severity"].String(), finding.severity == E ? "error" : "warning");
        EXPECT_EQ(object["code"].String(), finding.code);
        EXPECT_EQ(object["message"].String(), finding.message);
        for (const auto& [key, text] : { std::pair<const char*, std::string> { "name", finding.name },
                 { "file", finding.file.string() }, { "suggestion", finding.suggestion } }) {
            if (text.empty()) {
                EXPECT_TRUE(object[key].IsNull()) << key;
            } else {
                EXPECT_EQ(object[key].String(), text) << key;
            }
        }
        // A file named is the file found, there on disk, or none.
        if (!finding.file.empty()) {
            EXPECT_TRUE(fs::exists(finding.file)) << finding.file;
        }
    }
    EXPECT_EQ(json["summary"]["errors"].Integer(), errors);
    EXPECT_EQ(
        json["summary"]["warnings"].Integer(), static_cast<std::int64_t>(report.findings.size()) - errors);
    EXPECT_EQ(lines.back(),
        std::to_string(errors) + (errors == 1 ? " error, " : " errors, ")
            + std::to_string(report.findings.size() - errors)
            + (report.findings.size() - errors == 1 ? " warning; " : " warnings; ")
            + (report.scenario_found ? std::string("the scenario is ") + NameOf(report.encoding)
                                     : "no scenario"));
}

INSTANTIATE_TEST_SUITE_P(EveryCode, FindingFormats, ::testing::ValuesIn(CodeCases()), [](const auto& info) {
    std::string name = info.param.code;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

TEST(FindingFormats, AFileIsNamedAsWrittenAndAsFound)
{
    Story story;
    story.pages[2].picture = "C.JPG";
    story.pages[1].picture = "bb.jpg";
    const CheckReport report = story.Check();
    ASSERT_EQ(report.findings.size(), 2u) << FormatFindings(report);
    EXPECT_EQ(report.findings[0].name, "data\\bb.jpg");
    EXPECT_TRUE(report.findings[0].file.empty());
    EXPECT_EQ(report.findings[0].suggestion, "b.jpg");
    EXPECT_EQ(report.findings[1].name, "data\\C.JPG");
    EXPECT_EQ(report.findings[1].file, story.Data("c.jpg"));
}

TEST(FormatFindings, ControlCharactersReachNoTerminal)
{
    CheckReport report;
    report.scenario_found = true;
    report.scenario = "st\x1B[2Jory/data/data.txt";
    report.findings = {
        { 7, 2, E, "picture-missing",
            "picture data\\\x1B]0;owned\x07.jpg\x1B[2J is missing\tnow\x7F\xC2\x9B"
            "1m\x9B",
            "data\\x", {}, "" },
    };
    EXPECT_EQ(FormatFindings(report),
        "st\\x1B[2Jory/data/data.txt:7:1: error: picture data\\\\x1B]0;owned\\x07.jpg\\x1B[2J is "
        "missing\\x09now\\x7F\\x9B1m\uFFFD [picture-missing]\n"
        "1 error, 0 warnings; the scenario is CP932\n");
}

TEST(FormatFindings, OneLinePerFindingThenTheSummary)
{
    CheckReport report;
    report.scenario_found = true;
    report.scenario = "/stories/mike/data/data.txt";
    report.encoding = TextEncoding::Utf8;
    report.findings = {
        { 0, 0, W, "one-page", "one page", "", {}, "" },
        { 7, 2, E, "picture-missing", "picture data\\b.jpg is missing", "data\\b.jpg", {}, "" },
    };
    EXPECT_EQ(FormatFindings(report),
        "/stories/mike/data/data.txt: warning: one page [one-page]\n"
        "/stories/mike/data/data.txt:7:1: error: picture data\\b.jpg is missing [picture-missing]\n"
        "1 error, 1 warning; the scenario is UTF-8\n");
    report.findings.resize(1);
    EXPECT_EQ(FormatFindings(report),
        "/stories/mike/data/data.txt: warning: one page [one-page]\n"
        "0 errors, 1 warning; the scenario is UTF-8\n");
}

TEST(FormatFindingsJson, StringsReadBackWhateverTheyHold)
{
    CheckReport report;
    report.scenario_found = true;
    report.scenario = "a \"story\"/data/data.txt";
    report.findings = {
        { 0, 0, W, "unknown-colour", "a \"quoted\" name\tand a tab\nand a line\x01", "", {}, "" },
        { 7, 2, E, "picture-missing", "picture data\\漢.jpg is missing", "data\\漢.jpg", {}, "b.jpg" },
        // A path on disk may hold bytes that are no UTF-8: they are replaced.
        { 13, 3, E, "picture-unreadable", "cannot read /x/\x95\x5c.jpg", "data\\\x95", "/x/\x95\x5c.jpg",
            "" },
    };
    const JsonValue json = JsonReader(FormatFindingsJson(report)).Document();
    EXPECT_EQ(json["scenario"].String(), "a \"story\"/data/data.txt");
    const JsonValue::Array& objects = json["findings"].Items();
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0]["message"].String(), "a \"quoted\" name\tand a tab\nand a line\x01");
    EXPECT_EQ(objects[1]["name"].String(), "data\\漢.jpg");
    EXPECT_EQ(objects[1]["suggestion"].String(), "b.jpg");
    EXPECT_EQ(objects[2]["message"].String(), "cannot read /x/\uFFFD\\.jpg");
    EXPECT_EQ(objects[2]["name"].String(), "data\\\uFFFD");
    EXPECT_EQ(objects[2]["file"].String(), "/x/\uFFFD\\.jpg");
    EXPECT_EQ(json["summary"]["errors"].Integer(), 2);
    EXPECT_EQ(json["summary"]["warnings"].Integer(), 1);
}

TEST(FormatFindingsJson, AStoryInOrderHasNoFindings)
{
    Story story;
    const JsonValue json = JsonReader(FormatFindingsJson(story.Check())).Document();
    EXPECT_TRUE(json["findings"].Items().empty());
    EXPECT_EQ(json["encoding"].String(), "CP932");
    EXPECT_EQ(json["summary"]["errors"].Integer(), 0);
}

} // namespace
} // namespace pavo
