#pragma once

#include "core/story_stop.h"
#include "core/window_controls.h"
#include "picture/image_pane.h"
#include "picture/picture_decoder.h"
#include "scenario/page_counters.h"
#include "scenario/scenario_lines.h"
#include "scenario/sound_cues.h"

#include <cstdint>
#include <string>

namespace pavo {

// The window's parts that the page presenter works on.
struct PresenterControls {
    ImagePane& pane1; // shown for even image-change counters
    ImagePane& pane2; // shown for odd ones
    TextLine& text1;
    TextLine& text2;
    TextLine& text3;
    MenuItem& start_item;
    MenuItem& save_bookmark_item;
    MenuItem& bookmark_menu; // the menu that holds the save item
    Timer& page_clock;
    StoryStop& stop; // for a picture that cannot be opened
};

// Puts pages on screen. Two image panes form a double buffer: while a page is
// shown in one, the next page's picture is decoded into the other, so a page
// turn is a swap of panes.
class PagePresenter {
public:
    enum Mode : std::int32_t { kStart = 0, kAdvance = 1, kResume = 2 };

    PagePresenter(const ScenarioLines& lines, PresenterControls controls, PageCounters& counters,
        PictureDecoderFactory& decoders, SoundCues& cues);

    // mode 0: page 1 from the beginning; 1: the page after a page turn;
    // 2: a page resumed from the bookmark. Other modes do nothing.
    void ShowPage(std::int32_t page, std::int32_t mode);

    // One tick of the page clock: the page number goes up by one, then the
    // page turn shows that page.
    void TurnPage();

    // True when the scenario has page `page` to show: its picture, text and
    // cue lines exist and its picture line is not the end marker.
    bool HasPage(std::int32_t page) const;

private:
    void StartMode();
    void AdvanceMode(std::int32_t page);
    void ResumeMode(std::int32_t page);

    void ApplyColourRule();
    void ClearTextLines();
    void ApplyTextLineRule(std::int64_t first_line);
    void GuardedPaneLoad(PictureDecoder& decoder, std::int64_t line, ImagePane& pane);
    // Loads the picture of line `line` into `pane`. Where the story goes on
    // after a failure, the pane is cleared (shows black) before the error
    // goes on to the error box.
    void UnguardedPaneLoad(PictureDecoder& decoder, std::int64_t line, ImagePane& pane);
    void ConvertOrClear(PictureDecoder& decoder, ImagePane& pane);
    [[noreturn]] void PictureErrorStop(std::int64_t line, const std::string& reason);
    void StopAtEnd();
    // The next page's picture line; a missing line counts as the end marker.
    std::string NextPictureLine(std::int32_t page) const;
    // Lets the decoders read ahead the picture the turn after `page` loads.
    void PrefetchForNextTurn(std::int32_t page);

    const ScenarioLines& lines_;
    PresenterControls c_;
    PageCounters& counters_;
    PictureDecoderFactory& decoders_;
    SoundCues& cues_;
};

inline constexpr const char* kEndMarker = "end";
inline constexpr const char* kPictureErrorMessage = "画像ファイル名が不正です。";

} // namespace pavo
