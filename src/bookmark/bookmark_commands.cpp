#include "bookmark/bookmark_commands.h"

#include "bookmark/bookmark_file.h"
#include "core/data_path.h"

namespace pavo {

BookmarkCommands::BookmarkCommands(
    MessageBoxes& boxes, PageCounters& counters, PagePresenter& presenter, std::filesystem::path root)
    : boxes_(boxes)
    , counters_(counters)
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
    if (!content || !WriteBookmarkFile(BookmarkPath(), *content)) {
        boxes_.InformationBox(kBookmarkWriteFailed);
    }
}

void BookmarkCommands::LoadBookmark()
{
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
