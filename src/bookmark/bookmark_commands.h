#pragma once

#include "core/window_controls.h"
#include "scenario/page_counters.h"
#include "scenario/page_presenter.h"
#include "scenario/scenario_pages.h"

#include <filesystem>

namespace pavo {

// Saving the reading position to the story's bookmark file, and going back to
// the saved position.
class BookmarkCommands {
public:
    // The bookmark file is data/shiori.txt in the story folder `root`.
    BookmarkCommands(MessageBoxes& boxes, PageCounters& counters, const ScenarioPages& pages,
        PagePresenter& presenter, std::filesystem::path root);

    void SaveBookmark();
    // Shows the saved page with the music the earlier pages left playing.
    void LoadBookmark();

private:
    std::filesystem::path BookmarkPath() const;

    MessageBoxes& boxes_;
    PageCounters& counters_;
    const ScenarioPages& pages_;
    PagePresenter& presenter_;
    std::filesystem::path root_;
};

inline constexpr const char* kBookmarkWriteFailed = "しおりファイルの書き込みができませんでした。";
inline constexpr const char* kBookmarkNotFound = "しおりファイルが見付かりませんでした。";
inline constexpr const char* kBookmarkPageMissing = "しおりのページがシナリオにありません。";

} // namespace pavo
