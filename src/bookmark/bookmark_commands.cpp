/*
 * Moves the reading position between the shared page counters and the bookmark file, and reports
 * failures in message boxes. Saving formats the counters and writes the text; loading reads,
 * parses and checks the page before it changes the counters and has the presenter resume.
 */
#include "bookmark/bookmark_commands.h"

#include "bookmark/bookmark_file.h"
#include "core/data_path.h"

namespace pavo {

BookmarkCommands::BookmarkCommands(MessageBoxes& boxes, PageCounters& counters, const ScenarioPages& pages,
    PagePresenter& presenter, std::filesystem::path root)
    : boxes_(boxes)
    , counters_(counters)
    , pages_(pages)
    , presenter_(presenter)
    , root_(std::move(root))
{
}

std::filesystem::path BookmarkCommands::BookmarkPath() const
{
    return ResolveDataPath("shiori.txt", root_);
}

void BookmarkCommands::SaveBookmark()
{
    const auto content = FormatBookmark(counters_.PageNo, counters_.SwapCount);
    const std::filesystem::path file = BookmarkPath();
    // No content means a page below 0 or above 9999; the file is not touched then, so the previous
    // bookmark stays.
    if (!content) {
        boxes_.InformationBox(kBookmarkWriteFailed,
            "cannot save the bookmark: page " + std::to_string(counters_.PageNo)
                + " does not fit in four digits");
    } else if (!WriteBookmarkFile(file, *content)) {
        boxes_.InformationBox(kBookmarkWriteFailed, "cannot write the bookmark " + file.string());
    }
}

void BookmarkCommands::LoadBookmark()
{
    const auto content = ReadBookmarkFile(BookmarkPath());
    if (!content) {
        boxes_.InformationBox(
            kBookmarkNotFound, "no bookmark: " + BookmarkPath().string() + " cannot be read");
        return;
    }
    const BookmarkFields saved = ParseBookmark(*content);
    // An empty or non-numeric file parses as page 0, so it too is accepted or refused here.
    if (!pages_.Has(saved.PageNo)) {
        boxes_.InformationBox(kBookmarkPageMissing,
            "the bookmark " + BookmarkPath().string() + " names page " + std::to_string(saved.PageNo)
                + ", which the scenario does not have");
        return;
    }
    // Set only after both checks, so a failed load keeps the current position.
    counters_.PageNo = saved.PageNo;
    counters_.SwapCount = saved.SwapCount;
    presenter_.Resume(counters_.PageNo);
}

} // namespace pavo
