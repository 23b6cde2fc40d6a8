#pragma once

#include "bookmark/bookmark_commands.h"
#include "core/story_stop.h"
#include "core/window_controls.h"
#include "music/media_device_owner.h"
#include "music/music_channel.h"
#include "picture/picture_decoder.h"
#include "reader/page_history.h"
#include "scenario/page_counters.h"
#include "scenario/page_presenter.h"
#include "scenario/scenario_lines.h"
#include "scenario/scenario_pages.h"
#include "scenario/story_controls.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace pavo {

// Reads one story: its scenario, the reading position, the pages on screen,
// the music and the bookmark. Every file comes from the story folder given at
// construction (the folder that holds data/). The window forwards its menu
// commands and timer ticks here.
class StoryReader {
public:
    // The music plays on the device of `music`.
    StoryReader(std::filesystem::path root, const StoryControls& controls, MediaDeviceOwner& music,
        PictureDecoderFactory& decoders);

    // The start-up: loads the scenario and shows page 1. Without a scenario
    // it says so and ends the process. With `page` above 1 that page is shown
    // as its bookmark would show it (the last page when the scenario is
    // shorter), the page clock off: the story read again.
    void OpenStory(std::int32_t page = 1);

    // One tick of the page clock: the next page.
    void TurnPage();
    // A page turned by hand (a key or a click): what a tick of the page clock
    // does, whether the clock runs or not; a running clock starts its
    // countdown again, so the new page gets its whole interval. Once the story
    // has ended (the start item greyed) it does nothing.
    void TurnPageByHand();
    // Back to the page before the one shown (a key), as a bookmark of that
    // page would show it, the music there playing on when it is the sound
    // already playing; a running clock starts its countdown again. On page 1
    // nothing happens.
    void TurnBackByHand();
    // One tick of the loop timer.
    void LoopTick();

    void StartPageTurns();
    void PausePageTurns();
    // Pauses a running page clock, or starts it as the start item does; once
    // the story has ended (the start item greyed) it does not start.
    void TogglePageTurns();
    void SetPageInterval(std::uint32_t seconds);
    void GoToBeginning();
    void SaveBookmark();
    void LoadBookmark();
    // Shows page `page` as loading a bookmark of that page would, the page
    // clock off; a page the scenario does not have says so in a box of its
    // own and changes nothing.
    void GoToPage(std::int32_t page);
    // Carries on at the page kept when the story was left: shown as a
    // bookmark of it would show it, with its image counter. A page the
    // scenario no longer has changes nothing.
    void ContinueAt(const PageCounters& kept);
    // A page of the history, shown as the page before is (TurnBackByHand).
    void GoBackTo(std::int32_t page);
    [[noreturn]] void Quit();

    const PageCounters& counters() const { return counters_; }
    // The page clock stopped at the last page (start greyed).
    bool Ended() const { return presenter_.Ended(); }
    // How many pages the story has (the pages before its end marker).
    std::int32_t PageCount() const;
    // The pages read since the story was opened, and what a page's three
    // text lines show (UTF-8, '&' as the caption has it).
    const PageHistory& history() const { return history_; }
    std::array<std::string, 3> ShownText(std::int32_t page) const;
    // Why the story folder `root` holds no story to read (its scenario is
    // missing or unreadable), as a line for standard error; empty when it
    // holds one.
    static std::string WhyNoStory(const std::filesystem::path& root);
    const std::filesystem::path& root() const { return root_; }
    // The picture line of the page shown (UTF-8), as the scenario names the
    // picture; empty before a scenario is read.
    std::string ShownPictureName() const;

private:
    // A page turned by hand gives the new page the clock's whole interval.
    void RestartRunningClock();
    // The page on screen goes into the history.
    void NoteShownPage() { history_.Saw(counters_.PageNo); }
    // WhyNoStory for the scenario file as the story folder resolves it.
    static std::string WhyNoScenario(const std::filesystem::path& scenario);

    std::filesystem::path root_;
    StoryControls c_;
    ScenarioLines lines_;
    ScenarioPages pages_ { lines_ };
    PageCounters counters_;
    // The channel comes first: the story stop switches its looping off,
    // which lets the music finish its pass (the channel only keeps a
    // reference to the stop).
    MusicChannel music_;
    StoryStop stop_;
    PagePresenter presenter_;
    BookmarkCommands bookmarks_;
    PageHistory history_;
};

inline constexpr const char* kScenarioMissingMessage = "data.txtのファイルが開けませんでした。";

} // namespace pavo
