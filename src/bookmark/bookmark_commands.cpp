#include "bookmark/bookmark_commands.h"

#include "bookmark/bookmark_file.h"
#include "core/data_path.h"

namespace pavo {

BookmarkCommands::BookmarkCommands(Timer& Timer1, MessageBoxes& boxes, PageCounters& counters,
    PagePresenter& presenter, std::filesystem::path base)
    : Timer1_(Timer1)
    , boxes_(boxes)
    , counters_(counters)
    , presenter_(presenter)
    , base_(std::move(base))
{
}

std::filesystem::path BookmarkCommands::BookmarkPath() const
{
    return ResolveDataPath("shiori.txt", base_);
}

void BookmarkCommands::N17Click()
{
    Timer1_.SetEnabled(false);
    const auto content = FormatBookmark(counters_.PageNo, counters_.SwapCount);
    if (!content || !WriteBookmarkFile(BookmarkPath(), *content)) {
        boxes_.InformationBox(kBookmarkWriteFailed);
    }
}

void BookmarkCommands::N15Click()
{
    Timer1_.SetEnabled(false);
    const auto content = ReadBookmarkFile(BookmarkPath());
    if (!content) {
        boxes_.InformationBox(kBookmarkNotFound);
        return;
    }
    const BookmarkFields saved = ParseBookmark(*content);
    if (!presenter_.HasPage(saved.PageNo)) {
        boxes_.InformationBox(kBookmarkPageMissing);
        return;
    }
    counters_.PageNo = saved.PageNo;
    counters_.SwapCount = saved.SwapCount;
    presenter_.ShowPage(counters_.PageNo, PagePresenter::kResume);
}

} // namespace pavo
