#include "scenario/page_presenter.h"

#include "core/data_path.h"
#include "core/program_errors.h"
#include "scenario/display_rules.h"
#include "scenario/scenario_encoding.h"

namespace pavo {

PagePresenter::PagePresenter(const ScenarioPages& pages, const StoryControls& controls, StoryStop& stop,
    PageCounters& counters, PictureDecoderFactory& decoders, SoundCues& cues)
    : pages_(pages)
    , c_(controls)
    , stop_(stop)
    , counters_(counters)
    , decoders_(decoders)
    , cues_(cues)
{
}

void PagePresenter::ShowFirstPage()
{
    c_.page_clock.SetEnabled(false);
    SetStoryMenus(true);
    ApplyColourRule();
    ClearTextLines();
    c_.pane2.SetVisible(false);
    c_.pane2.SendToBack();
    c_.pane1.SetVisible(true);
    auto decoder = decoders_.MakeDecoder();
    // Page 1 always shows Image1 and preloads Image2, so the first page turn
    // must find an odd counter whatever the pages turned before made of it.
    counters_.SwapCount = 1;
    try {
        LoadPictureOrStop(*decoder, ScenarioPages::PictureLine(1), c_.pane1);
    } catch (const ProcessExit&) {
        throw;
    } catch (...) {
        // Page 2 would show what Image2 held before: an earlier page.
        c_.pane2.SetPicture({});
        throw;
    }
    if (pages_.NextPictureDiffers(1)) {
        LoadPictureOrStop(*decoder, ScenarioPages::PictureLine(2), c_.pane2);
    } else if (!pages_.EndsAfter(1)) {
        counters_.SwapCount = 2; // page 2 shows page 1's pane
    }
    ApplyTextLineRule(1);
    decoder.reset();
    cues_.ApplyCue(pages_.Cue(1));
    counters_.PageNo = 1;
}

void PagePresenter::OpenAt(std::int32_t page)
{
    counters_.PageNo = 1;
    counters_.SwapCount = 1;
    while (page > 1 && !pages_.Has(page)) {
        --page;
    }
    if (page <= 1) {
        ShowFirstPage();
        return;
    }
    counters_.PageNo = page;
    Resume(page);
}

void PagePresenter::TurnPage()
{
    const std::int32_t page = ++counters_.PageNo;
    if (!pages_.Has(page)) {
        // Past the end of the story: the page on screen stays.
        counters_.PageNo = page - 1;
        StopAtEnd();
        return;
    }
    ApplyColourRule();
    ClearTextLines();
    const bool odd = IsOdd(counters_.SwapCount);
    ImagePane& spare = odd ? c_.pane1 : c_.pane2;
    ImagePane& shown = odd ? c_.pane2 : c_.pane1;
    spare.SetVisible(false);
    spare.SendToBack();
    shown.SetVisible(true);
    auto decoder = decoders_.MakeDecoder();
    if (pages_.NextPictureDiffers(page)) {
        // The counter moves even when the picture fails, so the next page
        // shows its own (cleared) pane, never this page's picture.
        counters_.SwapCount = NextSwapCount(counters_.SwapCount);
        LoadPictureOrStop(*decoder, ScenarioPages::PictureLine(page + 1), spare);
    }
    decoder.reset();
    ApplyTextLineRule(page);
    // The last page's cue is never applied: the music before it goes on.
    if (pages_.EndsAfter(page)) {
        StopAtEnd();
        return;
    }
    cues_.ApplyCue(pages_.Cue(page));
}

void PagePresenter::Resume(std::int32_t page)
{
    if (pages_.Has(page)) {
        ShowResumed(page, &SoundCues::ApplyCue);
    }
}

void PagePresenter::TurnBack()
{
    TurnBackTo(counters_.PageNo - 1);
}

void PagePresenter::TurnBackTo(std::int32_t page)
{
    if (page < 1 || !pages_.Has(page)) {
        return;
    }
    counters_.PageNo = page;
    ShowResumed(page, &SoundCues::ContinueCue);
}

void PagePresenter::ShowResumed(std::int32_t page, void (SoundCues::*apply_cue)(const SoundCue&))
{
    SetStoryMenus(true);
    ClearTextLines();
    const bool odd = IsOdd(counters_.SwapCount);
    ImagePane& shown = odd ? c_.pane2 : c_.pane1;
    ImagePane& spare = odd ? c_.pane1 : c_.pane2;
    auto decoder = decoders_.MakeDecoder();
    shown.SetVisible(true);
    spare.SendToBack();
    try {
        LoadPictureOrClear(*decoder, ScenarioPages::PictureLine(page), shown);
    } catch (...) {
        // The page is shown all the same, black with its own text: the pane
        // behind must not show another page's picture through it.
        spare.SetVisible(false);
        ApplyTextLineRule(page);
        throw;
    }
    spare.SetVisible(false);
    ApplyTextLineRule(page);
    (cues_.*apply_cue)(pages_.CueInForce(page));
    // Preload the next page as a page turn would, so that it shows its own
    // picture and not this one.
    if (pages_.NextPictureDiffers(page)) {
        counters_.SwapCount = NextSwapCount(counters_.SwapCount);
        LoadPictureOrClear(*decoder, ScenarioPages::PictureLine(page + 1), spare);
    }
}

void PagePresenter::ApplyColourRule()
{
    if (!pages_.lines().Has(ScenarioPages::kColourLine)) {
        return;
    }
    if (const auto colour = ColourForCode(pages_.lines().Line(ScenarioPages::kColourLine))) {
        c_.text1.SetFontColor(*colour);
        c_.text2.SetFontColor(*colour);
        c_.text3.SetFontColor(*colour);
    }
}

void PagePresenter::ClearTextLines()
{
    c_.text1.SetText({});
    c_.text2.SetText({});
    c_.text3.SetText({});
}

std::string PagePresenter::ShownText(std::int32_t page, int k) const
{
    const std::string_view line = pages_.Text(page, k);
    if (IsEmptyPlaceholder(k, line)) {
        return {};
    }
    if (IsDigitPlaceholder(k, line)) {
        return std::string(1, static_cast<char>('0' + k));
    }
    return TextLineToUtf8(line, pages_.encoding());
}

void PagePresenter::ApplyTextLineRule(std::int32_t page)
{
    TextLine* labels[] = { &c_.text1, &c_.text2, &c_.text3 };
    for (int k = 1; k <= 3; ++k) {
        const std::string_view line = pages_.Text(page, k);
        if (!IsEmptyPlaceholder(k, line) && !IsDigitPlaceholder(k, line)) {
            labels[k - 1]->SetText(ShownText(page, k));
        }
    }
    for (int k = 1; k <= 3; ++k) {
        if (IsDigitPlaceholder(k, pages_.Text(page, k))) {
            labels[k - 1]->SetText(ShownText(page, k));
        }
    }
}

void PagePresenter::LoadPictureOrStop(PictureDecoder& decoder, std::int64_t line, ImagePane& pane)
{
    // Any failure to load the picture ends the story: see PictureErrorStop.
    std::string reason;
    try {
        decoder.Load(line, std::string(pages_.lines().Line(line)), pages_.encoding());
    } catch (const std::exception& error) {
        reason = DetailOf(error);
    } catch (...) {
        reason = "an unknown error";
    }
    if (!reason.empty()) {
        PictureErrorStop(line, reason);
    }
    ConvertOrClear(decoder, pane);
}

void PagePresenter::LoadPictureOrClear(PictureDecoder& decoder, std::int64_t line, ImagePane& pane)
{
    try {
        decoder.Load(line, std::string(pages_.lines().Line(line)), pages_.encoding());
    } catch (...) {
        pane.SetPicture({});
        throw;
    }
    ConvertOrClear(decoder, pane);
}

void PagePresenter::ConvertOrClear(PictureDecoder& decoder, ImagePane& pane)
{
    try {
        pane.SetPicture(decoder.Convert(pane.TakePicture()));
    } catch (...) {
        // The story goes on after this error: the pane must not keep the
        // picture of another page.
        pane.SetPicture({});
        throw;
    }
}

void PagePresenter::PictureErrorStop(std::int64_t line, const std::string& reason)
{
    const ScenarioLines& lines = pages_.lines();
    const std::string name
        = lines.Has(line) ? ShownDataName(lines.Line(line), lines.encoding()) : "(no picture line)";
    stop_.StopWithBox(kPictureErrorMessage,
        "the story ends: picture " + name + " on scenario line " + std::to_string(line + 1) + ": " + reason);
}

void PagePresenter::StopAtEnd()
{
    c_.page_clock.SetEnabled(false);
    SetStoryMenus(false);
}

void PagePresenter::SetStoryMenus(bool enabled)
{
    c_.start_item.SetEnabled(enabled);
    c_.save_bookmark_item.SetEnabled(enabled);
    c_.bookmark_menu.SetEnabled(enabled);
    ended_ = !enabled;
}

} // namespace pavo
