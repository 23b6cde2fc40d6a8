#pragma once

#include "core/sound_cues.h"
#include "core/story_stop.h"
#include "picture/image_pane.h"
#include "picture/picture_decoder.h"
#include "scenario/page_counters.h"
#include "scenario/scenario_pages.h"
#include "scenario/story_controls.h"

#include <cstdint>
#include <string>

namespace pavo {

// Puts pages on screen. Two image panes form a double buffer: while a page is
// shown in one, the next page's picture is decoded into the other, so a page
// turn is a swap of panes.
class PagePresenter {
public:
    // `stop` ends the story when a picture cannot be opened.
    PagePresenter(const ScenarioPages& pages, const StoryControls& controls, StoryStop& stop,
        PageCounters& counters, PictureDecoderFactory& decoders, SoundCues& cues);

    // Page 1 from the beginning, the page clock off: at the start-up and for
    // the beginning command.
    void ShowFirstPage();
    // A story opened at page `page` (the last page when the scenario is
    // shorter): page 1 as at the start-up, a later page as a resume.
    void OpenAt(std::int32_t page);
    // One tick of the page clock: the page number goes up by one and that
    // page is turned to; at the end marker the clock stops.
    void TurnPage();
    // Page `page` at once, with the music in force there: the bookmark's
    // page. A page the scenario does not have changes nothing. A picture
    // that fails leaves the page black with its text and the music as it
    // was, and the error goes on to the error box.
    void Resume(std::int32_t page);
    // The page before the one shown, as Resume shows it, except that the
    // music in force there plays on when it is the sound already playing.
    // On page 1 nothing happens.
    void TurnBack();
    // Page `page` as TurnBack shows the page before (the history's pages); a
    // page the scenario does not have changes nothing.
    void TurnBackTo(std::int32_t page);
    // What text line k (1 to 3) of `page` shows, UTF-8: empty for its empty
    // placeholder.
    std::string ShownText(std::int32_t page, int k) const;

    // The start item, the bookmark-saving item and its menu, always the three
    // together and in this order: greyed once the story has ended, enabled by
    // the first page and by a resume.
    void SetStoryMenus(bool enabled);
    // The page clock stopped at the last page and start and bookmark saving
    // are greyed, until the first page or a resume shows a page again.
    bool Ended() const { return ended_; }

private:
    void ApplyColourRule();
    void ClearTextLines();
    void ApplyTextLineRule(std::int32_t page);
    // Loads the picture of line `line` into `pane`; a picture that cannot be
    // opened ends the story (PictureErrorStop).
    void LoadPictureOrStop(PictureDecoder& decoder, std::int64_t line, ImagePane& pane);
    // Loads the picture of line `line` into `pane`; where it fails, the pane
    // is cleared (shows black) and the error goes on to the error box.
    void LoadPictureOrClear(PictureDecoder& decoder, std::int64_t line, ImagePane& pane);
    void ConvertOrClear(PictureDecoder& decoder, ImagePane& pane);
    [[noreturn]] void PictureErrorStop(std::int64_t line, const std::string& reason);
    void StopAtEnd();
    void ShowResumed(std::int32_t page, void (SoundCues::*apply_cue)(const SoundCue&));

    const ScenarioPages& pages_;
    StoryControls c_;
    StoryStop& stop_;
    PageCounters& counters_;
    PictureDecoderFactory& decoders_;
    SoundCues& cues_;
    bool ended_ = false;
};

inline constexpr const char* kPictureErrorMessage = "画像ファイル名が不正です。";

} // namespace pavo
