#include "reader/reader_texts.h"

#include <cstdio>

namespace pavo {
namespace {

std::string ZoomFigure(double zoom)
{
    char figure[16];
    std::snprintf(figure, sizeof figure, "%g", zoom);
    return figure;
}

} // namespace

std::string ReaderTexts::Volume(int volume) const
{
    return (japanese ? "音量 " : "Volume ") + std::to_string(volume) + "%";
}

std::string ReaderTexts::Mute(bool muted) const
{
    if (japanese) {
        return muted ? "消音 オン" : "消音 オフ";
    }
    return muted ? "Mute on" : "Mute off";
}

std::string ReaderTexts::Zoom(double zoom) const
{
    return japanese ? "拡大 " + ZoomFigure(zoom) + " 倍" : "Zoom " + ZoomFigure(zoom) + "×";
}

std::string ReaderTexts::Look(TextLook look) const
{
    switch (look) {
    case TextLook::Outlined:
        return japanese ? "文字: 縁取り" : "Text: outlined";
    case TextLook::Band:
        return japanese ? "文字: 帯の上" : "Text: on a band";
    case TextLook::AsMade:
        break;
    }
    return japanese ? "文字: 物語のまま" : "Text: as the story made it";
}

std::string ReaderTexts::PageTurning(bool on, std::uint32_t interval_ms) const
{
    const std::string seconds = std::to_string(interval_ms / 1000);
    if (japanese) {
        return std::string(on ? "ページ送り オン" : "ページ送り オフ") + "（" + seconds + " 秒）";
    }
    return std::string(on ? "Page turning on" : "Page turning off") + " (" + seconds + " s)";
}

std::string ReaderTexts::PageOf(std::int32_t page, std::int32_t pages) const
{
    return (japanese ? "ページ " : "page ") + std::to_string(page) + " / " + std::to_string(pages);
}

std::string ReaderTexts::PageName(std::int32_t page, const std::string& picture) const
{
    return (japanese ? "ページ " : "Page ") + std::to_string(page) + ": " + picture;
}

std::string ReaderTexts::PageDescription(std::int32_t page, const std::string& picture) const
{
    if (japanese) {
        return "物語の " + std::to_string(page) + " ページ目、絵 " + picture;
    }
    return "Page " + std::to_string(page) + " of the story, showing the picture " + picture;
}

std::string ReaderTexts::TextLineDescription(int k) const
{
    return japanese ? "テキスト " + std::to_string(k) + " 行目" : "Text line " + std::to_string(k);
}

std::string ReaderTexts::HistoryPage(std::int32_t page) const
{
    return (japanese ? "ページ " : "Page ") + std::to_string(page);
}

std::string ReaderTexts::HistoryTitle() const
{
    return japanese ? "読んだページ" : "Pages read";
}

std::string PageNotInStoryBox(std::int32_t page, std::int32_t pages)
{
    return "ページ " + std::to_string(page) + " はありません。この物語は " + std::to_string(pages)
        + " ページまでです。";
}

} // namespace pavo
