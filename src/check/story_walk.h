#pragma once

#include "scenario/scenario_lines.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pavo {

// What the player does with a scenario when it is read from page 1 to the
// end: a page presenter and a music channel, the player's own, run over
// controls, a decoder and a device that only record. Lines are 0-based.
struct StoryWalk {
    // A picture line the presenter decodes (shown or preloaded).
    struct Picture {
        std::int64_t line = 0;
        std::string name;
    };
    // A cue the presenter applies, and the file the music channel opens for
    // it (none for "on" and "off").
    struct Cue {
        std::int64_t line = 0;
        std::string cue;
        std::optional<std::filesystem::path> opened;
    };
    // A text line as its label shows it (UTF-8), placeholders applied.
    struct Text {
        std::int64_t line = 0;
        int label = 1; // 1 to 3
        std::string shown;
    };

    std::vector<Picture> pictures;
    std::vector<Cue> cues;
    std::vector<Text> texts;
    std::int32_t last_page = 1; // the page on screen when the page clock stops
    bool last_cue_applied = true; // false when the clock stopped at the end marker
    // False when page 1 cannot be shown: it reads a line the scenario lacks.
    bool page_one_shown = true;
};

// Walks the scenario; pictures and sounds are named below `root`, the story
// folder.
StoryWalk WalkStory(const ScenarioLines& lines, const std::filesystem::path& root);

} // namespace pavo
