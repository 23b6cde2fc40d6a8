#pragma once

#include "core/window_controls.h"
#include "scenario/page_counters.h"
#include "scenario/page_presenter.h"

#include <filesystem>

namespace pavo {

// The two bookmark commands of the menu. Both stop the page turns first.
class BookmarkCommands {
public:
    BookmarkCommands(Timer& Timer1, MessageBoxes& boxes, PageCounters& counters, PagePresenter& presenter,
        std::filesystem::path base = {});

    void N17Click(); // save the position
    void N15Click(); // load it and show the saved page

private:
    std::filesystem::path BookmarkPath() const;

    Timer& Timer1_;
    MessageBoxes& boxes_;
    PageCounters& counters_;
    PagePresenter& presenter_;
    std::filesystem::path base_;
};

inline constexpr const char* kBookmarkWriteFailed = "しおりファイルの書き込みができませんでした。";
inline constexpr const char* kBookmarkNotFound = "しおりファイルが見付かりませんでした。";
inline constexpr const char* kBookmarkPageMissing = "しおりのページがシナリオにありません。";

} // namespace pavo
