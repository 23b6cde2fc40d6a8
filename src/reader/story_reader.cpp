#include "reader/story_reader.h"

#include "bookmark/bookmark_commands.h"
#include "core/data_path.h"
#include "core/story_files.h"
#include "reader/reader_texts.h"
#include "scenario/scenario_encoding.h"

namespace pavo {

StoryReader::StoryReader(std::filesystem::path root, const StoryControls& controls, MediaDeviceOwner& music,
    PictureDecoderFactory& decoders)
    : root_(std::move(root))
    , c_(controls)
    , music_(music, c_.loop_timer, stop_, root_)
    , stop_(c_.page_clock, music_, c_.boxes, c_.process)
    , presenter_(pages_, c_, stop_, counters_, decoders, music_)
    , bookmarks_(c_.boxes, counters_, pages_, presenter_, root_)
{
}

std::string StoryReader::WhyNoStory(const std::filesystem::path& root)
{
    return WhyNoScenario(ResolveDataPath("data.txt", root));
}

std::string StoryReader::WhyNoScenario(const std::filesystem::path& scenario)
{
    const std::string why = WhyNotReadable(scenario);
    return why.empty() ? why : "no scenario: data\\data.txt (" + scenario.string() + ") " + why;
}

std::string StoryReader::ShownPictureName() const
{
    const std::int64_t line = ScenarioPages::PictureLine(counters_.PageNo);
    return lines_.Has(line) ? ToUtf8(lines_.Line(line), lines_.encoding()) : std::string();
}

void StoryReader::OpenStory(std::int32_t page)
{
    c_.page_clock.SetEnabled(false);
    c_.loop_timer.SetEnabled(false);
    const std::filesystem::path scenario = ResolveDataPath("data.txt", root_);
    if (const std::string why = WhyNoScenario(scenario); !why.empty()) {
        c_.boxes.InformationBox(kScenarioMissingMessage, why);
        c_.process.EndProcess();
    }
    lines_.Load(ReadWholeFile(scenario, ShownDataName("data.txt")));
    presenter_.SetStoryMenus(true);
    presenter_.OpenAt(page);
    NoteShownPage();
}

std::int32_t StoryReader::PageCount() const
{
    std::int32_t pages = 0;
    while (pages_.Has(pages + 1)) {
        ++pages;
    }
    return pages;
}

std::array<std::string, 3> StoryReader::ShownText(std::int32_t page) const
{
    if (!pages_.Has(page)) {
        return {};
    }
    return { presenter_.ShownText(page, 1), presenter_.ShownText(page, 2), presenter_.ShownText(page, 3) };
}

void StoryReader::TurnPage()
{
    presenter_.TurnPage();
    NoteShownPage();
}

void StoryReader::TurnPageByHand()
{
    if (presenter_.Ended()) {
        return;
    }
    presenter_.TurnPage();
    NoteShownPage();
    RestartRunningClock();
}

void StoryReader::RestartRunningClock()
{
    if (c_.page_clock.Enabled()) {
        c_.page_clock.SetEnabled(false);
        c_.page_clock.SetEnabled(true);
    }
}

void StoryReader::TurnBackByHand()
{
    if (counters_.PageNo <= 1) {
        return;
    }
    presenter_.TurnBack();
    NoteShownPage();
    RestartRunningClock();
}

void StoryReader::GoBackTo(std::int32_t page)
{
    if (!pages_.Has(page)) {
        return;
    }
    presenter_.TurnBackTo(page);
    NoteShownPage();
    RestartRunningClock();
}

void StoryReader::LoopTick()
{
    music_.LoopTick();
}

void StoryReader::StartPageTurns()
{
    c_.page_clock.SetEnabled(true);
}

void StoryReader::PausePageTurns()
{
    c_.page_clock.SetEnabled(false);
}

void StoryReader::TogglePageTurns()
{
    if (c_.page_clock.Enabled()) {
        PausePageTurns();
    } else if (!presenter_.Ended()) {
        StartPageTurns();
    }
}

void StoryReader::SetPageInterval(std::uint32_t seconds)
{
    c_.page_clock.SetInterval(seconds * 1000);
}

void StoryReader::GoToBeginning()
{
    presenter_.ShowFirstPage();
    NoteShownPage();
}

void StoryReader::SaveBookmark()
{
    c_.page_clock.SetEnabled(false);
    bookmarks_.SaveBookmark();
}

void StoryReader::LoadBookmark()
{
    c_.page_clock.SetEnabled(false);
    bookmarks_.LoadBookmark();
    NoteShownPage();
}

void StoryReader::GoToPage(std::int32_t page)
{
    c_.page_clock.SetEnabled(false);
    if (!pages_.Has(page)) {
        const std::int32_t pages = PageCount();
        c_.boxes.InformationBox(PageNotInStoryBox(page, pages),
            "page " + std::to_string(page) + " is not in the story: its pages are 1 to "
                + std::to_string(pages));
        return;
    }
    counters_.PageNo = page;
    presenter_.Resume(page);
    NoteShownPage();
}

void StoryReader::ContinueAt(const PageCounters& kept)
{
    c_.page_clock.SetEnabled(false);
    if (!pages_.Has(kept.PageNo)) {
        return;
    }
    counters_ = kept;
    presenter_.Resume(kept.PageNo);
    NoteShownPage();
}

void StoryReader::Quit()
{
    c_.process.EndProcess();
}

} // namespace pavo
