#pragma once

#include "scenario/page_counters.h"
#include "settings/settings_files.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pavo {

// The page each story was left at (with its image counter), for carrying on
// where the reader stopped: the state file "pages", the story last left
// first, at most kStories of them. The bookmark is another thing and never
// touched by this.
class KeptPages {
public:
    static constexpr std::size_t kStories = 200;

    struct Entry {
        std::filesystem::path story; // the story folder's real path
        PageCounters counters;
    };

    // The file as written by Format: a first line naming it, then one story a
    // line, "PAGE SWAPCOUNT PATH", the path's '\' and line ends escaped as
    // "\\" and "\n". Nothing for anything else: a damaged or foreign file.
    static std::optional<KeptPages> Parse(const std::string& content);
    std::string Format() const;

    std::optional<PageCounters> Find(const std::filesystem::path& story) const;
    // `story` left at `counters`: first in the list, its older entry gone,
    // the oldest beyond kStories dropped.
    void Keep(const std::filesystem::path& story, const PageCounters& counters);
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// The name a story is kept by: the real path of its folder (links and "..",
// resolved as far as the folder exists).
std::filesystem::path KeptStoryName(const std::filesystem::path& story_root);

// The page kept for the story in `story_root`; nothing when none is (or the
// file is damaged: one line on standard error).
std::optional<PageCounters> LoadKeptPage(
    const SettingsPlaces& places, const std::filesystem::path& story_root);
// Keeps `counters` for the story in `story_root`, written beside and renamed
// into place; a damaged file is replaced. False when it cannot be written.
bool KeepPage(
    const SettingsPlaces& places, const std::filesystem::path& story_root, const PageCounters& counters);

} // namespace pavo
