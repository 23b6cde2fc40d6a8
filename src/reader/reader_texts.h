#pragma once

#include "settings/view_settings.h"

#include <cstdint>
#include <string>

namespace pavo {

// What the window tells the reader beyond its designed captions and boxes,
// in Japanese on a Japanese locale and in English elsewhere: the notices the
// added keys answer with, and the page as screen readers hear it.
struct ReaderTexts {
    bool japanese = false;

    std::string Volume(int volume) const; // "音量 70%"
    std::string Mute(bool muted) const; // "消音 オン"
    std::string Zoom(double zoom) const; // "拡大 1.5 倍"
    std::string Look(TextLook look) const; // "文字: 縁取り"
    std::string PageTurning(bool on, std::uint32_t interval_ms) const; // "ページ送り オン（4 秒）"
    std::string PageOf(std::int32_t page, std::int32_t pages) const; // "ページ 3 / 12"

    // The page area's accessible name and description; a text line's
    // description.
    std::string PageName(std::int32_t page, const std::string& picture) const; // "ページ 1: haru.jpg"
    std::string PageDescription(std::int32_t page, const std::string& picture) const;
    std::string TextLineDescription(int k) const; // "テキスト 1 行目"
    // A page as the history window lists it.
    std::string HistoryPage(std::int32_t page) const; // "ページ 3"
    std::string HistoryTitle() const;
};

// The box --page shows for a page the story does not have: page `page`
// asked for, the story's pages 1 to `pages`.
std::string PageNotInStoryBox(std::int32_t page, std::int32_t pages);

} // namespace pavo
