#pragma once

#include "core/window_controls.h"
#include "scenario/scenario_lines.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace pavo {

// What the player does with a scenario when it is read from page 1 to the
// end: a page presenter and a music channel, the player's own, run over
// controls, a decoder and a device that only record, and hand each step to
// the visitor as it happens, so that nothing is kept for a page once it is
// past. Lines are 0-based.
class StoryWalkVisitor {
public:
    virtual ~StoryWalkVisitor() = default;
    // A picture line the presenter decodes (shown, or preloaded for the next
    // page).
    virtual void Picture(std::int64_t line, const std::string& name) = 0;
    // A cue the presenter applies, and the file the music channel opens for
    // it (none for "on" and "off").
    virtual void Cue(
        std::int64_t line, std::string_view cue, const std::optional<std::filesystem::path>& opened)
        = 0;
    // A text line of the page on screen as its label shows it (UTF-8),
    // placeholders applied, in its colour; empty lines are not told.
    virtual void Text(std::int64_t line, int label, const std::string& shown, Rgb colour) = 0;
    // The page is on screen: its texts have been told.
    virtual void PageShown(std::int32_t) { }
};

// How the walk ended.
struct StoryWalkEnd {
    std::int32_t last_page = 1; // the page on screen when the page clock stops
    bool last_cue_applied = true; // false when the clock stopped at the end marker
    // False when page 1 cannot be shown: it reads a line the scenario lacks.
    bool page_one_shown = true;
};

// Walks the scenario, pictures and sounds named below `root`, the story
// folder. With `last_page`, the walk ends once that page is on screen, as if
// the end marker came after it (its cue is still told).
StoryWalkEnd WalkStory(const ScenarioLines& lines, const std::filesystem::path& root,
    StoryWalkVisitor& visitor, std::int32_t last_page = std::numeric_limits<std::int32_t>::max());

// What opening the story at `page` reads, as F5 opens it again
// (PagePresenter::OpenAt): its pictures and the cue in force told to the
// visitor. False when page 1 cannot be shown: it reads a line the scenario
// lacks.
bool WalkOpening(const ScenarioLines& lines, const std::filesystem::path& root, StoryWalkVisitor& visitor,
    std::int32_t page);

} // namespace pavo
