#pragma once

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
    std::string code; // a stable kebab-case id ("picture-missing")
    std::string message; // English
    std::string file; // as the scenario names it ("data\\x.jpg", UTF-8); empty when none
    // For a missing file: the scenario line that names the file in data/
    // probably meant ("tsuki.jpg"), UTF-8; empty when none is near.
    std::string suggestion;
};

// How wide a text line is drawn on the page, in pixels (the window's font).
class TextWidth {
public:
    virtual ~TextWidth() = default;
    virtual int PixelWidth(const std::string& utf8) = 0;
};

struct CheckReport {
    std::vector<Finding> findings; // in scenario line order, unlined ones first
    TextEncoding encoding = TextEncoding::Cp932;
    bool scenario_found = false;
};

// The page and picture area text lines and pictures are meant for.
inline constexpr int kPageWidth = 640;
inline constexpr int kPageHeight = 480;

// Checks the story below `story_root` (the folder that holds data/, as
// StoryRootFor gives it) with the player's own code: the scenario is read as
// the player reads it, its pages are shown by a page presenter over recording
// controls, and each picture and sound it reaches is opened as the player
// opens it. Errors are what would stop the player with a box or make it read
// a line the scenario lacks; warnings are what plays, but probably not as
// meant. Sounds are opened with the player's OpenSound (music/sound_file.h),
// without an audio output.
CheckReport CheckStory(const std::filesystem::path& story_root, TextWidth& width);

// One line per finding, "data.txt:LINE: error: message" ("data.txt: ..."
// without a line), then a summary: "2 errors, 1 warning; the scenario is
// CP932". Control characters are written as "\x1B" and bytes that are not
// UTF-8 as U+FFFD, so that no name can drive the terminal.
std::string FormatFindings(const CheckReport& report);

// A JSON array of objects with "line", "page", "severity" ("error" or
// "warning"), "code", "message" and, where a file is concerned, "file" and
// (for a missing one whose name is near another's) "suggestion".
std::string FormatFindingsJson(const CheckReport& report);

// 0 without errors (warnings allowed), 1 with errors, 2 without a scenario.
int CheckExitStatus(const CheckReport& report);

} // namespace pavo
