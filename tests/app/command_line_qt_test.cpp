#include "app/command_line.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace pavo {
namespace {

using Action = CommandLine::Action;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// One command line and its expected result. An empty `out` or `err` means that the stream gets
// nothing, not that its text is left unchecked.
struct ParseCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    QStringList arguments; // after the program's name
    Action action;
    std::string story;
    int exit_status;
    std::string out; // the start of standard output
    std::string err; // the start of standard error
};

class ParseCommandLineCase : public ::testing::TestWithParam<ParseCase> { };

TEST_P(ParseCommandLineCase, GivesTheStoryOrTheExit)
{
    const ParseCase& c = GetParam();
    // The program's name goes in front because the parser takes a full argument list, as main
    // receives it.
    const CommandLine line = ParseCommandLine(QStringList { "pavolinde" } + c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.story.string(), c.story);
    EXPECT_EQ(line.exit_status, c.exit_status);
    // No row in this table may turn JSON on; JsonGoesWithCheck covers the accepted use.
    EXPECT_EQ(line.json, false);
    EXPECT_THAT(line.standard_output, StartsWith(c.out));
    EXPECT_THAT(line.standard_error, StartsWith(c.err));
    // StartsWith("") matches any text, so without these exact comparisons an unexpected message
    // would pass.
    if (c.out.empty()) {
        EXPECT_EQ(line.standard_output, "");
    }
    if (c.err.empty()) {
        EXPECT_EQ(line.standard_error, "");
    }
}

// Requested help and version exit with 0 and write to standard output; usage errors exit with 2
// and write to standard error. After "--" even "--choose" is a story's name. In the Qt row
// "offscreen" and ":9" must be taken as values of the options before them, or they would count as
// further stories and be refused like "a" and "b".
INSTANTIATE_TEST_SUITE_P(Cases, ParseCommandLineCase,
    ::testing::Values(ParseCase { "nothing_reads_the_working_directory", {}, Action::Read, "", 0, "", "" },
        ParseCase { "a_story", { "path/to/story" }, Action::Read, "path/to/story", 0, "", "" },
        ParseCase { "a_story_after_double_dash", { "--", "--choose" }, Action::Read, "--choose", 0, "", "" },
        ParseCase { "a_japanese_name", { "物語" }, Action::Read, "物語", 0, "", "" },
        ParseCase { "choose", { "--choose" }, Action::Choose, "", 0, "", "" },
        ParseCase { "help", { "--help" }, Action::Exit, "", 0, "Usage: pavolinde", "" },
        ParseCase { "short_help", { "-h" }, Action::Exit, "", 0, "Usage: pavolinde", "" },
        ParseCase { "version", { "--version" }, Action::Exit, "", 0, "pavolinde 0.", "" },
        ParseCase { "short_version", { "-v" }, Action::Exit, "", 0, "pavolinde 0.", "" },
        ParseCase { "help_wins_over_a_story", { "story", "--help" }, Action::Exit, "", 0, "Usage:", "" },
        ParseCase { "qt_options_pass", { "-platform", "offscreen", "--display", ":9", "-reverse", "story" },
            Action::Read, "story", 0, "", "" },
        ParseCase {
            "unknown_option", { "--bogus" }, Action::Exit, "", 2, "", "pavolinde: Unknown option 'bogus'" },
        ParseCase { "two_stories", { "a", "b" }, Action::Exit, "", 2, "", "pavolinde: one story at a time" },
        ParseCase { "choose_with_a_story_reads_it", { "--choose", "a" }, Action::Read, "a", 0, "", "" },
        ParseCase {
            "an_empty_story", { "" }, Action::Exit, "", 2, "", "pavolinde: the story is an empty name" },
        ParseCase { "check", { "--check" }, Action::Check, "", 0, "", "" },
        ParseCase { "check_a_story", { "--check", "s" }, Action::Check, "s", 0, "", "" },
        ParseCase {
            "json_without_check", { "--json" }, Action::Exit, "", 2, "", "pavolinde: --json goes with" },
        ParseCase { "check_and_choose", { "--check", "--choose" }, Action::Exit, "", 2, "",
            "pavolinde: --check and" }),
    [](const auto& info) { return info.param.name; });

// As GNU programs say it: the version, then LICENSE's copyright line and the
// licence.
TEST(ParseCommandLine, VersionNamesTheCopyrightAndTheLicence)
{
    std::ifstream licence(std::filesystem::path(PAVO_TESTS_DIR).parent_path() / "LICENSE");
    std::string copyright;
    while (std::getline(licence, copyright) && copyright.rfind("Copyright ", 0) != 0) { }
    ASSERT_FALSE(copyright.empty()) << "LICENSE has no copyright line";

    const CommandLine line = ParseCommandLine({ "pavolinde", "--version" });
    std::istringstream out(line.standard_output);
    std::vector<std::string> lines;
    for (std::string text; std::getline(out, text);) {
        lines.push_back(text);
    }
    ASSERT_EQ(lines.size(), 5u) << line.standard_output;
    EXPECT_THAT(lines[0], ::testing::MatchesRegex("pavolinde [0-9]+\\.[0-9]+(\\.[0-9]+)?"));
    EXPECT_EQ(lines[1], copyright);
    EXPECT_EQ(lines[2], "License: MIT <https://opensource.org/licenses/MIT>.");
    EXPECT_THAT(lines[4], StartsWith("There is NO WARRANTY"));
}

// With --json ahead of --check the pair is still accepted, so the parser cannot refuse --json
// before it has seen the remaining arguments.
TEST(ParseCommandLine, JsonGoesWithCheck)
{
    const CommandLine line = ParseCommandLine({ "pavolinde", "--json", "--check", "story" });
    EXPECT_EQ(line.action, Action::Check);
    EXPECT_TRUE(line.json);
    EXPECT_EQ(line.story, "story");
}

struct OpeningCase {
    const char* name;
    QStringList arguments;
    Action action;
    bool resume;
    std::int32_t page;
    bool full_screen;
    bool continue_reading = false;
};

class ParseOpening : public ::testing::TestWithParam<OpeningCase> { };

TEST_P(ParseOpening, SaysWhereAndHowTheStoryOpens)
{
    const OpeningCase& c = GetParam();
    const CommandLine line = ParseCommandLine(QStringList { "pavolinde" } + c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.resume, c.resume);
    EXPECT_EQ(line.page, c.page);
    EXPECT_EQ(line.full_screen, c.full_screen);
    EXPECT_EQ(line.continue_reading, c.continue_reading);
    EXPECT_EQ(line.standard_error, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseOpening,
    ::testing::Values(OpeningCase { "plain", {}, Action::Read, false, 0, false },
        OpeningCase { "resume", { "--resume", "story" }, Action::Read, true, 0, false },
        OpeningCase { "page", { "--page", "12", "story" }, Action::Read, false, 12, false },
        OpeningCase { "page_with_equals", { "--page=3" }, Action::Read, false, 3, false },
        OpeningCase { "full_screen", { "--fullscreen" }, Action::Read, false, 0, true },
        OpeningCase { "choose_and_resume", { "--choose", "--resume" }, Action::Choose, true, 0, false },
        OpeningCase { "continue", { "--continue", "story" }, Action::Read, false, 0, false, true },
        OpeningCase { "continue_here", { "--continue" }, Action::Read, false, 0, false, true },
        // The launcher's action: the folder from the dialog, then where it was left.
        OpeningCase {
            "choose_and_continue", { "--choose", "--continue" }, Action::Choose, false, 0, false, true },
        OpeningCase { "continue_in_full_screen", { "--continue", "--fullscreen" }, Action::Read, false, 0,
            true, true }),
    [](const auto& info) { return info.param.name; });

// Each pair holds the arguments and the start of the message after "pavolinde: ". The table has no
// name function, so its tests are numbered by position and a new row in the middle renumbers those
// after it.
class RefusedOpening : public ::testing::TestWithParam<std::pair<QStringList, std::string>> { };

TEST_P(RefusedOpening, IsAUsageError)
{
    const CommandLine line = ParseCommandLine(QStringList { "pavolinde" } + GetParam().first);
    EXPECT_EQ(line.action, Action::Exit);
    EXPECT_EQ(line.exit_status, 2);
    EXPECT_THAT(line.standard_error, StartsWith("pavolinde: " + GetParam().second));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedOpening,
    ::testing::Values(std::pair { QStringList { "--page", "0" }, std::string("--page takes a page number") },
        std::pair { QStringList { "--page", "two" }, std::string("--page takes a page number") },
        std::pair { QStringList { "--page", "-3" }, std::string("--page takes a page number") },
        std::pair { QStringList { "--page", "99999999999" }, std::string("--page takes a page number") },
        std::pair { QStringList { "--page" }, std::string("Missing value after '--page'") },
        std::pair { QStringList { "--resume", "--page", "2" }, std::string("--resume and --page") },
        std::pair { QStringList { "--check", "--resume" }, std::string("--check opens no window") },
        std::pair { QStringList { "--check", "--fullscreen" }, std::string("--check opens no window") },
        std::pair { QStringList { "--check", "--continue" }, std::string("--check opens no window") },
        std::pair { QStringList { "--continue", "--resume" }, std::string("--continue does not go with") },
        std::pair { QStringList { "--continue", "--page", "2" }, std::string("--continue does not go with") },
        std::pair { QStringList { "--check", "--watch" }, std::string("--check opens no window") },
        std::pair { QStringList { "--transcript", "out.html", "--check" },
            std::string("--transcript opens no window") },
        std::pair { QStringList { "--transcript", "out.html", "--page", "2" },
            std::string("--transcript opens no window") },
        std::pair { QStringList { "--transcript", "" }, std::string("--transcript takes a file") },
        std::pair { QStringList { "--transcript" }, std::string("Missing value after '--transcript'") }));

TEST(ParseCommandLine, WatchGoesWithTheWindowAndTranscriptWithAStory)
{
    const CommandLine watching = ParseCommandLine({ "pavolinde", "--watch", "--page", "4", "story" });
    EXPECT_EQ(watching.action, Action::Read);
    EXPECT_TRUE(watching.watch);
    EXPECT_EQ(watching.page, 4);
    EXPECT_FALSE(ParseCommandLine({ "pavolinde", "story" }).watch);
    const CommandLine html = ParseCommandLine({ "pavolinde", "--transcript", "out.html", "story" });
    EXPECT_EQ(html.action, Action::Transcript);
    EXPECT_EQ(html.transcript, "out.html");
    EXPECT_EQ(html.story, "story");
    const CommandLine text = ParseCommandLine({ "pavolinde", "--transcript", "-" });
    EXPECT_EQ(text.action, Action::Transcript);
    EXPECT_EQ(text.transcript, "-");
    EXPECT_EQ(text.story, "");
}

TEST(ParseCommandLine, HelpListsTheWindowsKeysAndTheNewOptions)
{
    const std::string help = ParseCommandLine({ "pavolinde", "--help" }).standard_output;
    for (const char* line : { "  --resume ", "  --page N ", "  --continue ", "  --fullscreen ", "  --watch ",
             "  --transcript OUT ", "  F1, ?  ", "  Ctrl+O, drop a folder ", "  P  ", "  F11, Alt+Enter  ",
             "  T  ", "  H  ", "  I  ", "  Ctrl+Plus, Ctrl+Minus, Ctrl+0  ", "  Wheel down, wheel up  " }) {
        EXPECT_THAT(help, HasSubstr(line));
    }
}

TEST(ParseCommandLine, AUsageErrorSaysHowToGetHelp)
{
    const CommandLine line = ParseCommandLine({ "pavolinde", "--bogus" });
    EXPECT_THAT(line.standard_error, HasSubstr("Usage: pavolinde [OPTION]... [STORY]\n"));
    // The leading line end requires the second usage form to begin a line of its own.
    EXPECT_THAT(line.standard_error, HasSubstr("\n  or:  pavolinde --check [--json] [STORY]\n"));
    EXPECT_THAT(line.standard_error, HasSubstr("Try 'pavolinde --help'"));
}

// The GNU layout: the usage lines first, the description after them, then
// the tables with their texts in one column.
TEST(ParseCommandLine, HelpHasTheUsageLinesFirstAndItsTablesAligned)
{
    const std::string help = ParseCommandLine({ "pavolinde", "--help" }).standard_output;
    EXPECT_THAT(help,
        StartsWith("Usage: pavolinde [OPTION]... [STORY]\n"
                   "  or:  pavolinde --check [--json] [STORY]\n"
                   "  or:  pavolinde --transcript OUT.html|- [STORY]\n"
                   "Reads a picture novel"));
    EXPECT_THAT(help, HasSubstr("\nOptions:\n"));
    EXPECT_THAT(help, HasSubstr("\nKeys in the window:\n"));
    // In a table every text starts at one column: after the term (two
    // spaces at least) on a row, after the indent on a continuation line.
    bool in_table = false;
    std::size_t column = 0;
    std::size_t rows = 0;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) {
            in_table = false;
            continue;
        }
        if (line.back() == ':' && line.front() != ' ') {
            in_table = true;
            column = 0;
            continue;
        }
        if (!in_table) {
            continue;
        }
        ASSERT_EQ(line.rfind("  ", 0), 0u) << line;
        const bool row = line[2] != ' ';
        const std::size_t text
            = row ? line.find_first_not_of(' ', line.find("  ", 2)) : line.find_first_not_of(' ');
        ASSERT_NE(text, std::string::npos) << line;
        if (column == 0) {
            column = text;
        }
        EXPECT_EQ(text, column) << line;
        rows += row ? 1 : 0;
    }
    EXPECT_GE(rows, 9u); // five options and four keys at least
    EXPECT_THAT(help, HasSubstr("  F11, Alt+Enter  "));
    EXPECT_THAT(help, HasSubstr("  --choose  "));
}

} // namespace
} // namespace pavo
