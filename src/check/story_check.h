#pragma once

#include "core/page_layout.h"
#include "core/text_encoding.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pavo {

// One problem a story's reader would meet.
struct Finding {
    enum class Severity { Error, Warning };

    std::int64_t line = 0; // 1-based scenario line, 0 when none
    std::int32_t page = 0; // 0 when none
    Severity severity = Severity::Error;
    std::string code; // a stable kebab-case id ("picture-missing"), one of FindingCodes()
    std::string message; // English
    std::string name; // the file as the scenario names it ("data\\x.jpg", UTF-8); empty when none
    // The file found on disk for that name; empty when none is (a missing
    // file) or no file is concerned.
    std::filesystem::path file;
    // For a missing file: the scenario line that names the file in data/
    // probably meant ("tsuki.jpg"), UTF-8; empty when none is near.
    std::string suggestion;
};

// Every finding code with its severity and what it means, as the README and
// the manual page list them. A code, once published, keeps its meaning.
struct FindingCode {
    const char* code;
    Finding::Severity severity;
    const char* meaning;
};
const std::vector<FindingCode>& FindingCodes();

// How wide and high a text line is drawn on the page, in pixels (the
// window's font).
class TextWidth {
public:
    virtual ~TextWidth() = default;
    // The width of the line as it is laid out and drawn.
    virtual int PixelWidth(const std::string& utf8) = 0;
    // The width of one character drawn alone, with its fraction. A line's
    // characters alone add up to its width within a pixel or two (kerning
    // and joined forms mostly narrow it): the check lays out only a line
    // that could be wider than the page.
    virtual double CharacterWidth(char32_t character) = 0;
    // The height of a text line's box.
    virtual int LineHeight() = 0;
};

struct CheckReport {
    std::vector<Finding> findings; // in scenario line order, unlined ones first
    TextEncoding encoding = TextEncoding::Cp932;
    bool scenario_found = false;
    // The scenario as findings name it: data.txt below the story folder as
    // it was given (relative when that was relative).
    std::filesystem::path scenario;
    // Every file the story reads: the scenario, then each picture and sound
    // the player reaches, where it was looked for (found or not), each once.
    std::vector<std::filesystem::path> files;
};

// Checks the story below `story_root` (the folder that holds data/, as
// StoryRootFor gives it) with the player's own code: the scenario is read as
// the player reads it, its pages are shown by a page presenter over recording
// controls, and each picture and sound it reaches is opened as the player
// opens it. Errors are what would stop the player with a box or make it read
// a line the scenario lacks; warnings are what plays, but probably not as
// meant. Sounds are opened with the player's OpenSound (music/sound_file.h),
// without an audio output.
CheckReport CheckStory(const std::filesystem::path& story_root, TextWidth& width);

// One line per finding, as compilers and linters write them, so that
// editors can jump to it: "PATH:LINE:COLUMN: SEVERITY: MESSAGE [CODE]", or
// "PATH: SEVERITY: MESSAGE [CODE]" for a finding of no line; PATH is the
// report's scenario. Then a summary: "2 errors, 1 warning; the scenario is
// CP932". Control characters are written as "\x1B" and bytes that are not
// UTF-8 as U+FFFD, so that no name can drive the terminal.
std::string FormatFindings(const CheckReport& report);

// One JSON object, version 1: {"version": 1, "scenario": PATH, "encoding":
// "CP932" | "UTF-8" | null, "summary": {"errors": N, "warnings": N},
// "findings": [{"path", "line", "page", "severity", "code", "message",
// "name", "file", "suggestion"}]}, null where a finding has no line, page,
// name, file or suggestion.
std::string FormatFindingsJson(const CheckReport& report);

// The errors of `report` that keep the story below `story_root` from being
// shown at page `page` as F5 reads it again (PagePresenter::OpenAt): those on
// the lines opening it there reads (the page's picture, the next page's, the
// cue in force), and those that leave page 1 unshown. The scenario is read
// again to find those lines.
std::vector<Finding> FindingsInTheWay(
    const CheckReport& report, const std::filesystem::path& story_root, std::int32_t page);

// One finding as FormatFindings writes it, without the line end.
std::string FormatFinding(const Finding& finding, const std::filesystem::path& scenario);

// 0 without errors (warnings allowed), 1 with errors, 2 without a scenario.
int CheckExitStatus(const CheckReport& report);

} // namespace pavo
