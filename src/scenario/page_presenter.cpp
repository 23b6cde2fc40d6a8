#include "scenario/page_presenter.h"

#include "core/data_path.h"
#include "core/program_errors.h"
#include "scenario/display_rules.h"
#include "scenario/scenario_encoding.h"

namespace pavo {
namespace {

std::int64_t FirstLineOf(std::int32_t page)
{
    return 6 * (static_cast<std::int64_t>(page) - 1);
}

} // namespace

PagePresenter::PagePresenter(const ScenarioLines& lines, PresenterControls controls, PageCounters& counters,
    PictureDecoderFactory& decoders, SoundCues& cues)
    : lines_(lines)
    , c_(controls)
    , counters_(counters)
    , decoders_(decoders)
    , cues_(cues)
{
}

void PagePresenter::ShowPage(std::int32_t page, std::int32_t mode)
{
    switch (mode) {
    case kStart:
        StartMode();
        break;
    case kAdvance:
        AdvanceMode(page);
        break;
    case kResume:
        ResumeMode(page);
        break;
    default:
        break;
    }
}

void PagePresenter::TurnPage()
{
    ++counters_.PageNo;
    ShowPage(counters_.PageNo, kAdvance);
}

bool PagePresenter::HasPage(std::int32_t page) const
{
    const std::int64_t first = FirstLineOf(page);
    return page >= 1 && lines_.Has(first + 4) && lines_.Line(first) != kEndMarker;
}

std::string PagePresenter::NextPictureLine(std::int32_t page) const
{
    const std::int64_t next = FirstLineOf(page) + 6;
    return lines_.Has(next) ? std::string(lines_.Line(next)) : std::string(kEndMarker);
}

void PagePresenter::StartMode()
{
    c_.page_clock.SetEnabled(false);
    c_.start_item.SetEnabled(true);
    c_.save_bookmark_item.SetEnabled(true);
    c_.bookmark_menu.SetEnabled(true);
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
        GuardedPaneLoad(*decoder, 0, c_.pane1);
    } catch (const ProcessExit&) {
        throw;
    } catch (...) {
        // Page 2 would show what Image2 held before: an earlier page.
        c_.pane2.SetPicture({});
        throw;
    }
    const std::string next = NextPictureLine(1);
    if (next != kEndMarker) {
        if (lines_.Line(0) == next) {
            counters_.SwapCount = 2;
        } else {
            GuardedPaneLoad(*decoder, 6, c_.pane2);
        }
    }
    ApplyTextLineRule(0);
    decoder.reset();
    cues_.ApplyCue(std::string(lines_.Line(4)));
    counters_.PageNo = 1;
    PrefetchForNextTurn(1);
}

void PagePresenter::AdvanceMode(std::int32_t page)
{
    if (!HasPage(page)) {
        // Past the end of the story: the page on screen stays.
        counters_.PageNo = page - 1;
        StopAtEnd();
        return;
    }
    const std::int64_t first = FirstLineOf(page);
    ApplyColourRule();
    ClearTextLines();
    const bool odd = IsOdd(counters_.SwapCount);
    ImagePane& spare = odd ? c_.pane1 : c_.pane2;
    ImagePane& shown = odd ? c_.pane2 : c_.pane1;
    spare.SetVisible(false);
    spare.SendToBack();
    shown.SetVisible(true);
    const std::string next = NextPictureLine(page);
    auto decoder = decoders_.MakeDecoder();
    if (next != lines_.Line(first) && next != kEndMarker) {
        // The counter moves even when the picture fails, so the next page
        // shows its own (cleared) pane, never this page's picture.
        counters_.SwapCount = NextSwapCount(counters_.SwapCount);
        GuardedPaneLoad(*decoder, first + 6, spare);
    }
    decoder.reset();
    ApplyTextLineRule(first);
    if (next == kEndMarker) {
        StopAtEnd();
        return;
    }
    cues_.ApplyCue(std::string(lines_.Line(first + 4)));
    PrefetchForNextTurn(page);
}

void PagePresenter::PrefetchForNextTurn(std::int32_t page)
{
    // The next turn shows page + 1 and preloads the picture of the page after.
    if (!HasPage(page + 1)) {
        return;
    }
    const std::string next = NextPictureLine(page + 1);
    if (next != lines_.Line(FirstLineOf(page + 1)) && next != kEndMarker) {
        decoders_.Prefetch(next, lines_.encoding());
    }
}

void PagePresenter::ResumeMode(std::int32_t page)
{
    if (!HasPage(page)) {
        return;
    }
    const std::int64_t first = FirstLineOf(page);
    c_.start_item.SetEnabled(true);
    c_.save_bookmark_item.SetEnabled(true);
    c_.bookmark_menu.SetEnabled(true);
    ClearTextLines();
    const bool odd = IsOdd(counters_.SwapCount);
    ImagePane& shown = odd ? c_.pane2 : c_.pane1;
    ImagePane& spare = odd ? c_.pane1 : c_.pane2;
    auto decoder = decoders_.MakeDecoder();
    shown.SetVisible(true);
    spare.SendToBack();
    UnguardedPaneLoad(*decoder, first, shown);
    spare.SetVisible(false);
    ApplyTextLineRule(first);
    cues_.ApplyResumeCue(page);
    // Preload the next page as a page turn would, so that it shows its own
    // picture and not this one.
    const std::string next = NextPictureLine(page);
    if (next != lines_.Line(first) && next != kEndMarker) {
        counters_.SwapCount = NextSwapCount(counters_.SwapCount);
        UnguardedPaneLoad(*decoder, first + 6, spare);
    }
    PrefetchForNextTurn(page);
}

void PagePresenter::ApplyColourRule()
{
    if (!lines_.Has(5)) {
        return;
    }
    if (const auto colour = ColourForCode(lines_.Line(5))) {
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

void PagePresenter::ApplyTextLineRule(std::int64_t first_line)
{
    TextLine* labels[] = { &c_.text1, &c_.text2, &c_.text3 };
    for (int k = 1; k <= 3; ++k) {
        const std::string_view line = lines_.Line(first_line + k);
        if (!IsEmptyPlaceholder(k, line) && !IsDigitPlaceholder(k, line)) {
            labels[k - 1]->SetText(ToUtf8(line, lines_.encoding()));
        }
    }
    for (int k = 1; k <= 3; ++k) {
        if (IsDigitPlaceholder(k, lines_.Line(first_line + k))) {
            labels[k - 1]->SetText(std::string(1, static_cast<char>('0' + k)));
        }
    }
}

void PagePresenter::GuardedPaneLoad(PictureDecoder& decoder, std::int64_t line, ImagePane& pane)
{
    // Any failure to load the picture ends the story: see PictureErrorStop.
    std::string reason;
    try {
        decoder.Load(std::string(lines_.Line(line)), lines_.encoding());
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

void PagePresenter::UnguardedPaneLoad(PictureDecoder& decoder, std::int64_t line, ImagePane& pane)
{
    try {
        decoder.Load(std::string(lines_.Line(line)), lines_.encoding());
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
    const std::string name
        = lines_.Has(line) ? ShownDataName(lines_.Line(line), lines_.encoding()) : "(no picture line)";
    c_.stop.StopWithBox(kPictureErrorMessage,
        "the story ends: picture " + name + " on scenario line " + std::to_string(line + 1) + ": " + reason);
}

void PagePresenter::StopAtEnd()
{
    c_.page_clock.SetEnabled(false);
    c_.start_item.SetEnabled(false);
    c_.save_bookmark_item.SetEnabled(false);
    c_.bookmark_menu.SetEnabled(false);
}

} // namespace pavo
