#include "reader/reader_texts.h"
#include "reader/story_reader.h"
#include "support/reader_over_fakes.h"
#include "support/scenario_text.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pavo {
namespace {

using ::testing::ElementsAre;
using testing::PageLines;
using testing::ScenarioText;

// Pictures that repeat (pages 2 and 3 share one), every kind of cue, and
// each kind of text line.
const std::vector<PageLines> kFivePages = {
    { "a.jpg", "one", "22", "3", "bgm.wav", "y" },
    { "b.jpg", "1", "two", "R&&D", "on" },
    { "b.jpg", "three", "2", "33", "other.wav" },
    { "c.jpg", "11", "2", "four", "off" },
    { "a.jpg", "five", "2", "3", "on" },
};

struct Reader : testing::ReaderOverFakes {
    explicit Reader(const std::vector<PageLines>& pages = kFivePages)
    {
        WriteScenario(ScenarioText(pages));
        reader.OpenStory();
        window.log.clear();
    }
    void TurnTo(std::int32_t page)
    {
        while (reader.counters().PageNo < page) {
            reader.TurnPage();
        }
    }
};

TEST(StoryReaderPages, CountsThePagesBeforeTheEnd)
{
    EXPECT_EQ(Reader().reader.PageCount(), 5);
    EXPECT_EQ(Reader({ { "a.jpg", "1", "2", "3", "on", "w" }, { "b.jpg" } }).reader.PageCount(), 2);
}

TEST(StoryReaderPages, ShownTextIsWhatTheLinesShow)
{
    Reader r;
    using Lines = std::array<std::string, 3>;
    EXPECT_EQ(r.reader.ShownText(1), (Lines { "one", "2", "" }));
    EXPECT_EQ(r.reader.ShownText(2), (Lines { "", "two", "R&&D" }));
    EXPECT_EQ(r.reader.ShownText(3), (Lines { "three", "", "3" }));
    EXPECT_EQ(r.reader.ShownText(4), (Lines { "1", "", "four" }));
    EXPECT_EQ(r.reader.ShownText(6), Lines {}); // not in the story
    EXPECT_EQ(r.reader.ShownText(0), Lines {});
}

// The history: every page put on screen, the newest last, a page shown again
// at once one entry.
TEST(StoryReaderHistory, HoldsThePagesReadInTheirOrder)
{
    Reader r;
    EXPECT_THAT(r.reader.history().pages(), ElementsAre(1));
    r.reader.TurnPage();
    r.reader.TurnPageByHand();
    r.reader.TurnBackByHand();
    r.TurnTo(5);
    r.reader.TurnPage(); // past the end: page 5 stays
    r.reader.TurnPageByHand();
    r.reader.GoToBeginning();
    r.reader.GoToPage(4);
    r.reader.GoToPage(9); // not in the story: nothing shown
    r.reader.GoBackTo(2);
    EXPECT_THAT(r.reader.history().pages(), ElementsAre(1, 2, 3, 2, 3, 4, 5, 1, 4, 2));
    std::ofstream(r.folder.path / "data" / "shiori.txt") << "0003003";
    r.reader.LoadBookmark();
    r.reader.ContinueAt({ 5, 6 });
    EXPECT_EQ(r.reader.history().pages().back(), 5);
    EXPECT_EQ(r.reader.history().pages().at(r.reader.history().pages().size() - 2), 3);
}

// A page of the history is shown exactly as going back to it page by page
// would show it: the same screen, counters and music.
TEST(StoryReaderHistory, GoingBackToAPageIsWhatLeftWouldDo)
{
    for (std::int32_t from = 2; from <= 5; ++from) {
        Reader by_left;
        by_left.TurnTo(from);
        by_left.window.log.clear();
        by_left.reader.TurnBackByHand();

        Reader by_history;
        by_history.TurnTo(from);
        by_history.window.log.clear();
        by_history.reader.GoBackTo(from - 1);

        EXPECT_EQ(by_history.window.log, by_left.window.log) << "from page " << from;
        EXPECT_EQ(by_history.reader.counters().PageNo, from - 1);
        EXPECT_EQ(by_history.reader.counters().SwapCount, by_left.reader.counters().SwapCount);
    }
}

TEST(StoryReaderHistory, GoingBackRestartsARunningClockAndLeavesAMissingPage)
{
    Reader r;
    r.TurnTo(4);
    r.window.Timer1.SetEnabled(true);
    r.window.log.clear();
    r.reader.GoBackTo(1);
    EXPECT_EQ(r.reader.counters().PageNo, 1);
    const auto off = std::find(r.window.log.begin(), r.window.log.end(), "Timer1 off");
    ASSERT_NE(off, r.window.log.end());
    EXPECT_EQ(*std::next(off), "Timer1 on");
    r.window.log.clear();
    r.reader.GoBackTo(7);
    r.reader.GoBackTo(0);
    EXPECT_TRUE(r.window.log.empty());
    EXPECT_EQ(r.reader.counters().PageNo, 1);
}

// Carrying on: the kept page shown as its bookmark would show it, with its
// image counter.
TEST(StoryReaderContinue, ShowsTheKeptPageAsItsBookmarkWould)
{
    for (const PageCounters kept : { PageCounters { 3, 2 }, PageCounters { 5, 7 }, PageCounters { 2, -3 } }) {
        Reader carried;
        carried.window.Timer1.SetEnabled(true);
        carried.window.log.clear();
        carried.reader.ContinueAt(kept);

        Reader resumed;
        resumed.window.Timer1.SetEnabled(true);
        char bookmark[16];
        std::snprintf(bookmark, sizeof bookmark, "%04d%03d", kept.PageNo, kept.SwapCount);
        std::ofstream(resumed.folder.path / "data" / "shiori.txt") << bookmark;
        resumed.window.log.clear();
        resumed.reader.LoadBookmark();

        EXPECT_EQ(carried.window.log, resumed.window.log) << kept.PageNo;
        EXPECT_EQ(carried.reader.counters().PageNo, resumed.reader.counters().PageNo);
        EXPECT_EQ(carried.reader.counters().SwapCount, resumed.reader.counters().SwapCount);
        EXPECT_FALSE(carried.window.Timer1.Enabled());
        EXPECT_TRUE(carried.window.boxes.details.empty());
    }
}

TEST(StoryReaderContinue, APageTheScenarioNoLongerHasLeavesPageOneWithoutABox)
{
    for (const std::int32_t page : { 6, 0, -2 }) {
        Reader r;
        r.reader.ContinueAt({ page, 1 });
        EXPECT_THAT(r.window.log, ElementsAre("Timer1 off"));
        EXPECT_EQ(r.reader.counters().PageNo, 1);
    }
}

struct NoticeCase {
    const char* name;
    std::string (*text)(const ReaderTexts&);
    const char* japanese;
    const char* english;
};

class Notices : public ::testing::TestWithParam<NoticeCase> { };

TEST_P(Notices, SpeakTheReadersLanguage)
{
    EXPECT_EQ(GetParam().text(ReaderTexts { true }), GetParam().japanese);
    EXPECT_EQ(GetParam().text(ReaderTexts { false }), GetParam().english);
}

INSTANTIATE_TEST_SUITE_P(Cases, Notices,
    ::testing::Values(
        NoticeCase { "volume", [](const ReaderTexts& t) { return t.Volume(70); }, "音量 70%", "Volume 70%" },
        NoticeCase { "muted", [](const ReaderTexts& t) { return t.Mute(true); }, "消音 オン", "Mute on" },
        NoticeCase { "unmuted", [](const ReaderTexts& t) { return t.Mute(false); }, "消音 オフ", "Mute off" },
        NoticeCase { "zoom", [](const ReaderTexts& t) { return t.Zoom(1.5); }, "拡大 1.5 倍", "Zoom 1.5×" },
        NoticeCase { "zoom_whole", [](const ReaderTexts& t) { return t.Zoom(2); }, "拡大 2 倍", "Zoom 2×" },
        NoticeCase { "as_made", [](const ReaderTexts& t) { return t.Look(TextLook::AsMade); },
            "文字: 物語のまま", "Text: as the story made it" },
        NoticeCase { "outlined", [](const ReaderTexts& t) { return t.Look(TextLook::Outlined); },
            "文字: 縁取り", "Text: outlined" },
        NoticeCase { "band", [](const ReaderTexts& t) { return t.Look(TextLook::Band); }, "文字: 帯の上",
            "Text: on a band" },
        NoticeCase { "turning_on", [](const ReaderTexts& t) { return t.PageTurning(true, 4000); },
            "ページ送り オン（4 秒）", "Page turning on (4 s)" },
        NoticeCase { "turning_off", [](const ReaderTexts& t) { return t.PageTurning(false, 10000); },
            "ページ送り オフ（10 秒）", "Page turning off (10 s)" },
        NoticeCase {
            "page", [](const ReaderTexts& t) { return t.PageOf(3, 12); }, "ページ 3 / 12", "page 3 / 12" },
        NoticeCase { "page_name", [](const ReaderTexts& t) { return t.PageName(1, "haru.jpg"); },
            "ページ 1: haru.jpg", "Page 1: haru.jpg" },
        NoticeCase { "page_description", [](const ReaderTexts& t) { return t.PageDescription(2, "aki.jpg"); },
            "物語の 2 ページ目、絵 aki.jpg", "Page 2 of the story, showing the picture aki.jpg" },
        NoticeCase { "line_description", [](const ReaderTexts& t) { return t.TextLineDescription(3); },
            "テキスト 3 行目", "Text line 3" }),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace pavo
