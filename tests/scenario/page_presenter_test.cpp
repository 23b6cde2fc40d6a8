#include "scenario/page_presenter.h"
#include "support/fake_window.h"
#include "support/presenter_over_fakes.h"
#include "support/scenario_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pavo {
namespace {

using ::testing::ElementsAre;
using testing::FakeWindow;
using ::testing::IsEmpty;
using testing::PageLines;
using testing::ScenarioText;

// A presenter over fakes, with a scenario given as pages.
struct Presenter : testing::PresenterOverFakes {
    explicit Presenter(const std::string& scenario_text)
        : PresenterOverFakes(scenario_text)
    {
    }

    void ShowFirstPage()
    {
        window.log.clear();
        presenter.ShowFirstPage();
    }
    void Resume(std::int32_t page)
    {
        window.log.clear();
        presenter.Resume(page);
    }
    // One tick of the page clock.
    void Tick()
    {
        window.log.clear();
        presenter.TurnPage();
    }
};

const std::vector<PageLines> kThreePages = {
    { "a.jpg", "first", "2", "33", "bgm.wav", "y" },
    { "b.jpg", "second", "22", "3", "on" },
    { "c.jpg", "third", "2", "3", "off" },
};

TEST(StartMode, ShowsPageOneAndPreloadsPageTwoInOrder)
{
    Presenter p(ScenarioText(kThreePages));
    p.ShowFirstPage();
    EXPECT_THAT(p.window.log,
        ElementsAre("Timer1 off", "N18 enabled", "N17 enabled", "N16 enabled", "Label1 colour 255,255,0",
            "Label2 colour 255,255,0", "Label3 colour 255,255,0", "Label1 text ''", "Label2 text ''",
            "Label3 text ''", "Image2 hide", "Image2 back", "Image1 show", "load a.jpg",
            "Image1 picture a.jpg", "load b.jpg", "Image2 picture b.jpg", "Label1 text 'first'",
            "Label3 text '3'", "decoder released", "cue bgm.wav @5"));
    EXPECT_EQ(p.counters.PageNo, 1);
    EXPECT_EQ(p.counters.SwapCount, 1);
}

struct PreloadCase {
    const char* name;
    std::string scenario;
    std::int32_t swap_count_after;
    std::string image2_picture; // what the spare pane holds afterwards
};

class StartModePreload : public ::testing::TestWithParam<PreloadCase> { };

TEST_P(StartModePreload, DecidesByPageTwosPictureLine)
{
    Presenter p(GetParam().scenario);
    p.counters.SwapCount = 7;
    p.ShowFirstPage();
    EXPECT_EQ(p.counters.SwapCount, GetParam().swap_count_after);
    EXPECT_EQ(p.window.Image2.PictureText(), GetParam().image2_picture);
    EXPECT_EQ(p.window.Image1.PictureText(), "a.jpg");
    EXPECT_TRUE(p.window.Image1.visible());
    EXPECT_FALSE(p.window.Image2.visible());
}

INSTANTIATE_TEST_SUITE_P(Cases, StartModePreload,
    ::testing::Values(PreloadCase { "different", ScenarioText({ { "a.jpg" }, { "b.jpg" } }), 1, "b.jpg" },
        PreloadCase { "same", ScenarioText({ { "a.jpg" }, { "a.jpg" } }), 2, "" },
        PreloadCase { "end", ScenarioText({ { "a.jpg" } }), 1, "" },
        PreloadCase { "end_with_trailing_blank", ScenarioText({ { "a.jpg" } }, "end "), 1, "end " },
        PreloadCase { "no_line_after_page_one", ScenarioText({ { "a.jpg" } }, ""), 1, "" }),
    [](const auto& info) { return info.param.name; });

struct ColourCase {
    const char* name;
    std::string code;
    Rgb colour;
};

class ColourRule : public ::testing::TestWithParam<ColourCase> { };

TEST_P(ColourRule, SetsAllThreeLinesOrLeavesThem)
{
    Presenter p(ScenarioText({ { "a.jpg", "x", "y", "z", "on", GetParam().code } }));
    p.ShowFirstPage();
    EXPECT_EQ(p.window.Label1.colour(), GetParam().colour);
    EXPECT_EQ(p.window.Label2.colour(), GetParam().colour);
    EXPECT_EQ(p.window.Label3.colour(), GetParam().colour);
}

const Rgb kWhite { 255, 255, 255 };
INSTANTIATE_TEST_SUITE_P(Cases, ColourRule,
    ::testing::Values(ColourCase { "white", "w", kWhite }, ColourCase { "blue", "bl", { 0, 0, 255 } },
        ColourCase { "yellow", "y", { 255, 255, 0 } }, ColourCase { "black", "bk", { 0, 0, 0 } },
        ColourCase { "capital", "Y", kWhite }, ColourCase { "longer", "yy", kWhite },
        ColourCase { "blank_before", " y", kWhite }, ColourCase { "blank_after", "bk ", kWhite },
        ColourCase { "empty", "", kWhite }),
    [](const auto& info) { return info.param.name; });

struct TextCase {
    const char* name;
    std::string line1, line2, line3;
    std::string shown1, shown2, shown3;
};

class TextLineRule : public ::testing::TestWithParam<TextCase> { };

TEST_P(TextLineRule, HidesEachLinesOwnPlaceholder)
{
    const TextCase& c = GetParam();
    Presenter p(ScenarioText({ { "a.jpg", c.line1, c.line2, c.line3, "on" } }));
    p.ShowFirstPage();
    EXPECT_EQ(p.window.Label1.text(), c.shown1);
    EXPECT_EQ(p.window.Label2.text(), c.shown2);
    EXPECT_EQ(p.window.Label3.text(), c.shown3);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextLineRule,
    ::testing::Values(TextCase { "placeholders", "1", "2", "3", "", "", "" },
        TextCase { "doubled", "11", "22", "33", "1", "2", "3" },
        TextCase { "other_lines_digits", "2", "1", "11", "2", "1", "11" },
        TextCase { "three_ones", "111", "222", "3 ", "111", "222", "3 " },
        TextCase { "empty", "", "", "", "", "", "" },
        TextCase { "ampersands_untouched", "a&b", "a&&b", "\x82\xa0", "a&b", "a&&b", "あ" },
        // The labels get UTF-8: CP932 decoded, invalid bytes replaced...
        TextCase { "cp932_decoded", "\x8a\xbf\x8e\x9a", "\x82\xa0\xff", "3", "漢字", "あ\uFFFD", "" },
        // ...and a UTF-8 scenario's text as it is (this table's lines are
        // the whole scenario, so its encoding too).
        TextCase { "utf8_scenario", "漢字", "22", "\xEF\xBD\x9E", "漢字", "2", "～" }),
    [](const auto& info) { return info.param.name; });

struct MissingPictureCase {
    const char* name;
    const char* missing;
    bool turn; // a page turn from page 1, else the first page at start-up
};

class MissingPicture : public ::testing::TestWithParam<MissingPictureCase> { };

// A picture that cannot be opened stops the story: the clocks off, the box,
// the end, before any text or cue of the page.
TEST_P(MissingPicture, StopsTheStoryBeforeTheTextAndTheCue)
{
    const MissingPictureCase& c = GetParam();
    Presenter p(ScenarioText(kThreePages));
    p.pictures.missing = { c.missing };
    if (c.turn) {
        p.counters = { 1, 1 };
        EXPECT_THROW(p.Tick(), ProcessExit);
    } else {
        EXPECT_THROW(p.ShowFirstPage(), ProcessExit);
    }
    ASSERT_GE(p.window.log.size(), 6u);
    EXPECT_THAT(std::vector<std::string>(p.window.log.end() - 6, p.window.log.end()),
        ElementsAre("load " + std::string(c.missing), "Timer1 off", "Timer2 off",
            "custom box 画像ファイル名が不正です。", "end process", "decoder released"));
    EXPECT_EQ(p.window.Label1.text(), "");
    EXPECT_THAT(p.window.log, ::testing::Not(::testing::Contains(::testing::StartsWith("cue"))));
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingPicture,
    ::testing::Values(MissingPictureCase { "first_picture", "a.jpg", false },
        MissingPictureCase { "preload_at_start", "b.jpg", false },
        MissingPictureCase { "next_picture_at_a_turn", "c.jpg", true }),
    [](const auto& info) { return info.param.name; });

// The story goes on after the error box: neither pane may keep an earlier
// page's picture, and the next page turn shows Image2.
TEST(StartMode, ConvertFailureClearsBothPanesLeavesThePageNumberAndSkipsTheCue)
{
    Presenter p(ScenarioText(kThreePages));
    p.pictures.broken = { "a.jpg" };
    p.counters = { 3, 2 };
    EXPECT_THROW(p.ShowFirstPage(), JpegError);
    EXPECT_THAT(std::vector<std::string>(p.window.log.end() - 4, p.window.log.end()),
        ElementsAre("load a.jpg", "Image1 picture ", "Image2 picture ", "decoder released"));
    EXPECT_EQ(p.counters.PageNo, 3);
    EXPECT_EQ(p.counters.SwapCount, 1);
}

TEST(StartMode, CueErrorSkipsSettingThePageNumber)
{
    struct ThrowingCues final : SoundCues {
        void ApplyCue(const SoundCue&) override { throw MediaDeviceError::NoDevice(); }
    } cues;
    ScenarioLines lines(ScenarioText(kThreePages));
    ScenarioPages pages(lines);
    FakeWindow window;
    testing::FakePictures pictures;
    testing::FakeDecoderFactory decoders(window.log, pictures);
    PageCounters counters { 5, 1 };
    PagePresenter presenter(pages, window.Controls(), window.stop, counters, decoders, cues);
    EXPECT_THROW(presenter.ShowFirstPage(), MediaDeviceError);
    EXPECT_EQ(counters.PageNo, 5);
}

// A UTF-8 scenario's picture names go to the decoder with its encoding, and
// the stop names the picture as written.
TEST(StartMode, AUtf8ScenariosPicturesAreNamedInUtf8)
{
    Presenter p(ScenarioText({ { "桜.jpg", "春", "2", "3", "on" }, { "夜.jpg" } }));
    p.pictures.missing = { "夜.jpg" };
    EXPECT_THROW(p.ShowFirstPage(), ProcessExit);
    EXPECT_THAT(p.window.log, ::testing::Contains("load 桜.jpg (UTF-8)"));
    EXPECT_THAT(p.window.log, ::testing::Contains("load 夜.jpg (UTF-8)"));
    ASSERT_EQ(p.window.boxes.details.size(), 1u);
    EXPECT_THAT(p.window.boxes.details[0], ::testing::HasSubstr("picture data\\夜.jpg on scenario line 7"));
}

struct DrawnTextCase {
    const char* name;
    std::string scenario;
    std::string shown;
};

class DrawnText : public ::testing::TestWithParam<DrawnTextCase> { };

// A CP932 text line draws the byte 5C as the yen sign, as Japanese Windows
// fonts did; a UTF-8 scenario writes the sign itself, and a 5C that is the
// second byte of a character stays that character.
TEST_P(DrawnText, ShowsTheLineAsWindowsDrewIt)
{
    Presenter p(GetParam().scenario);
    p.ShowFirstPage();
    EXPECT_EQ(p.window.Label1.text(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, DrawnText,
    ::testing::Values(DrawnTextCase { "cp932_yen", "a.jpg\r\n\\500\r\n2\r\n3\r\non\r\nw\r\nend\r\n", "¥500" },
        DrawnTextCase { "cp932_second_byte", "a.jpg\r\n\x95\x5c\\\r\n2\r\n3\r\non\r\nw\r\nend\r\n", "表¥" },
        DrawnTextCase { "utf8_backslash", "桜.jpg\r\n春\\\r\n2\r\n3\r\non\r\nw\r\nend\r\n", "春\\" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartMode, EmptyScenarioStopsWithThePictureError)
{
    Presenter p("");
    EXPECT_THROW(p.ShowFirstPage(), ProcessExit);
    EXPECT_THAT(p.window.log, ::testing::Contains("end process"));
}

TEST(AdvanceMode, TurnsToTheNextPageInOrder)
{
    Presenter p(ScenarioText(kThreePages));
    p.ShowFirstPage();
    p.Tick();
    EXPECT_THAT(p.window.log,
        ElementsAre("Label1 colour 255,255,0", "Label2 colour 255,255,0", "Label3 colour 255,255,0",
            "Label1 text ''", "Label2 text ''", "Label3 text ''", "Image1 hide", "Image1 back", "Image2 show",
            "load c.jpg", "Image1 picture c.jpg", "decoder released", "Label1 text 'second'",
            "Label2 text '2'", "cue on @11"));
    EXPECT_EQ(p.counters.PageNo, 2);
    EXPECT_EQ(p.counters.SwapCount, 2);
}

struct ParityCase {
    const char* name;
    std::int32_t swap_count;
    bool image2_shown;
};

class AdvanceParity : public ::testing::TestWithParam<ParityCase> { };

TEST_P(AdvanceParity, ShowsThePaneTheParityPicks)
{
    Presenter p(ScenarioText(kThreePages));
    p.counters = { 1, GetParam().swap_count };
    p.Tick();
    EXPECT_EQ(p.window.Image2.visible(), GetParam().image2_shown);
    EXPECT_EQ(p.window.Image1.visible(), !GetParam().image2_shown);
    // The preload goes into the pane just hidden.
    EXPECT_EQ((GetParam().image2_shown ? p.window.Image1 : p.window.Image2).PictureText(), "c.jpg");
}

INSTANTIATE_TEST_SUITE_P(Cases, AdvanceParity,
    ::testing::Values(ParityCase { "odd", 3, true }, ParityCase { "even", 4, false },
        ParityCase { "zero", 0, false }, ParityCase { "negative_odd", -1, true },
        ParityCase { "negative_even", -2, false }, ParityCase { "largest", 2147483647, true }),
    [](const auto& info) { return info.param.name; });

TEST(AdvanceMode, SamePictureOnTheNextPageIsNotDecodedAgain)
{
    Presenter p(ScenarioText({ { "a.jpg" }, { "b.jpg" }, { "b.jpg" }, { "c.jpg" } }));
    p.counters = { 1, 1 };
    p.Tick();
    EXPECT_EQ(p.counters.SwapCount, 1);
    EXPECT_THAT(p.window.log, ::testing::Not(::testing::Contains(::testing::StartsWith("load"))));
}

struct LastPageCase {
    const char* name;
    std::string scenario;
    std::int32_t page_before; // the turn shows the page after it, the last
    const char* text; // its first text line
};

class TurnToTheLastPage : public ::testing::TestWithParam<LastPageCase> { };

// The page before the end marker, or before a scenario that ends without
// one, is shown; then the clock stops, the page's menus go, and its cue is
// never applied.
TEST_P(TurnToTheLastPage, ShowsItThenStopsTheClockAndSkipsTheCue)
{
    const LastPageCase& c = GetParam();
    Presenter p(c.scenario);
    p.counters = { c.page_before, 1 };
    p.Tick();
    EXPECT_EQ(p.counters.PageNo, c.page_before + 1);
    ASSERT_GE(p.window.log.size(), 6u);
    EXPECT_THAT(std::vector<std::string>(p.window.log.end() - 6, p.window.log.end()),
        ElementsAre("decoder released", "Label1 text '" + std::string(c.text) + "'", "Timer1 off",
            "N18 disabled", "N17 disabled", "N16 disabled"));
    EXPECT_THAT(p.window.log, ::testing::Not(::testing::Contains(::testing::StartsWith("cue"))));
    EXPECT_EQ(p.counters.SwapCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnToTheLastPage,
    ::testing::Values(LastPageCase { "end_marker", ScenarioText(kThreePages), 2, "third" },
        LastPageCase {
            "no_next_picture_line", ScenarioText({ { "a.jpg" }, { "b.jpg", "last" } }, ""), 1, "last" }),
    [](const auto& info) { return info.param.name; });

struct PastTheEndCase {
    const char* name;
    std::string scenario;
    std::int32_t page_on_screen;
};

class AdvancePastTheEnd : public ::testing::TestWithParam<PastTheEndCase> { };

TEST_P(AdvancePastTheEnd, KeepsThePageOnScreenAndStops)
{
    Presenter p(GetParam().scenario);
    p.counters = { GetParam().page_on_screen, 1 };
    p.Tick();
    EXPECT_THAT(p.window.log, ElementsAre("Timer1 off", "N18 disabled", "N17 disabled", "N16 disabled"));
    EXPECT_EQ(p.counters.PageNo, GetParam().page_on_screen);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdvancePastTheEnd,
    ::testing::Values(
        // A resume at the last page leaves the end marker as the next page.
        PastTheEndCase { "end_marker_page", ScenarioText({ { "a.jpg" }, { "b.jpg" } }), 2 },
        PastTheEndCase { "no_lines_left", ScenarioText({ { "a.jpg" }, { "b.jpg" } }, ""), 2 },
        PastTheEndCase { "page_cut_short", ScenarioText({ { "a.jpg" } }, "b.jpg\r\nx\r\n2\r\n3"), 1 }),
    [](const auto& info) { return info.param.name; });

// A picture that opens but does not decode: the error box, and the story goes
// on; the next page shows its cleared pane with its own text, never the
// picture of the page before.
TEST(AdvanceMode, ConvertFailureClearsThePaneAndMovesTheCounterAsIfLoaded)
{
    Presenter p(ScenarioText(kThreePages));
    p.ShowFirstPage();
    p.window.Timer1.SetEnabled(true);
    p.pictures.broken = { "c.jpg" };
    EXPECT_THROW(p.Tick(), JpegError);
    EXPECT_TRUE(p.window.Image2.visible());
    EXPECT_FALSE(p.window.Image1.visible());
    EXPECT_EQ(p.window.Image1.PictureText(), "");
    EXPECT_EQ(p.counters.SwapCount, 2);
    EXPECT_EQ(p.counters.PageNo, 2);
    EXPECT_TRUE(p.window.Timer1.Enabled());
    EXPECT_THAT(p.window.log, ::testing::Not(::testing::Contains(::testing::StartsWith("cue"))));

    p.Tick();
    EXPECT_EQ(p.window.ShownPane().PictureText(), "");
    EXPECT_EQ(p.window.Label1.text(), "third");
}

TEST(ResumeMode, FillsThePaneTheParityPicksInItsOwnOrder)
{
    Presenter p(ScenarioText(kThreePages));
    p.counters = { 2, 3 };
    p.Resume(2);
    EXPECT_THAT(p.window.log,
        ElementsAre("N18 enabled", "N17 enabled", "N16 enabled", "Label1 text ''", "Label2 text ''",
            "Label3 text ''", "Image2 show", "Image1 back", "load b.jpg", "Image2 picture b.jpg",
            "Image1 hide", "Label1 text 'second'", "Label2 text '2'", "cue bgm.wav @5", "load c.jpg",
            "Image1 picture c.jpg", "decoder released"));
    EXPECT_EQ(p.counters.SwapCount, 4);
    EXPECT_EQ(p.counters.PageNo, 2);
}

TEST(ResumeMode, EvenCounterFillsImage1AndNeverTouchesClockOrColour)
{
    Presenter p(ScenarioText(kThreePages));
    p.counters = { 1, 0 };
    p.Resume(1);
    EXPECT_TRUE(p.window.Image1.visible());
    EXPECT_EQ(p.window.Image1.PictureText(), "a.jpg");
    EXPECT_EQ(p.window.Image2.PictureText(), "b.jpg");
    EXPECT_EQ(p.counters.SwapCount, 1);
    EXPECT_THAT(p.window.log, ::testing::Not(::testing::Contains(::testing::HasSubstr("Timer"))));
    EXPECT_THAT(p.window.log, ::testing::Not(::testing::Contains(::testing::HasSubstr("colour"))));
}

TEST(ResumeMode, LastPageIsShownWithItsCueAndNothingPreloaded)
{
    Presenter p(ScenarioText(kThreePages));
    p.counters = { 3, 5 };
    p.Resume(3);
    EXPECT_EQ(p.window.Image2.PictureText(), "c.jpg");
    EXPECT_EQ(p.counters.SwapCount, 5);
    EXPECT_THAT(p.window.log, ::testing::Contains("cue off @17"));
}

struct ResumeFailureCase {
    const char* name;
    std::int32_t swap_count;
    bool missing; // else broken: opens, does not decode
};

class ResumeFailure : public ::testing::TestWithParam<ResumeFailureCase> { };

// A resumed page whose picture fails is shown black with its own text, in
// the pane its parity picks, with nothing behind it: never another page's
// picture. The music and the counters stay as they were.
TEST_P(ResumeFailure, ShowsThePageBlackWithItsTextInEitherPane)
{
    const ResumeFailureCase& c = GetParam();
    Presenter p(ScenarioText(kThreePages));
    p.ShowFirstPage();
    p.Tick(); // both panes hold pictures now
    ASSERT_NE(p.window.Image1.PictureText(), "");
    ASSERT_NE(p.window.Image2.PictureText(), "");
    (c.missing ? p.pictures.missing : p.pictures.broken) = { "b.jpg" };
    p.counters = { 2, c.swap_count };
    EXPECT_ANY_THROW(p.Resume(2));
    const bool odd = c.swap_count % 2 != 0;
    const StateOnlyPane& chosen = odd ? p.window.Image2 : p.window.Image1;
    const StateOnlyPane& other = odd ? p.window.Image1 : p.window.Image2;
    EXPECT_TRUE(chosen.visible());
    EXPECT_EQ(chosen.PictureText(), "");
    EXPECT_FALSE(other.visible());
    EXPECT_EQ(p.window.Label1.text(), "second");
    EXPECT_EQ(p.window.Label2.text(), "2");
    EXPECT_EQ(p.window.Label3.text(), "");
    EXPECT_TRUE(p.window.N18.Enabled());
    EXPECT_THAT(p.window.log, ::testing::Not(::testing::Contains(::testing::StartsWith("cue"))));
    EXPECT_EQ(p.counters.PageNo, 2);
    EXPECT_EQ(p.counters.SwapCount, c.swap_count);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResumeFailure,
    ::testing::Values(ResumeFailureCase { "odd_missing", 3, true },
        ResumeFailureCase { "even_missing", 4, true }, ResumeFailureCase { "odd_broken", 3, false },
        ResumeFailureCase { "even_broken", 4, false }),
    [](const auto& info) { return info.param.name; });

struct ResumePreloadCase {
    const char* name;
    bool missing; // else broken: opens, does not decode
};

class ResumePreloadFailure : public ::testing::TestWithParam<ResumePreloadCase> { };

// The preload of the page after the resumed one follows the rule of the
// resumed page: the error box, the story goes on, and the next page shows its
// cleared pane, not the resumed page's picture.
TEST_P(ResumePreloadFailure, ClearsThePaneAndMovesTheCounter)
{
    Presenter p(ScenarioText(kThreePages));
    p.ShowFirstPage();
    (GetParam().missing ? p.pictures.missing : p.pictures.broken) = { "c.jpg" };
    p.counters = { 2, 3 };
    EXPECT_ANY_THROW(p.Resume(2));
    EXPECT_EQ(p.window.ShownPane().PictureText(), "b.jpg");
    EXPECT_EQ(p.window.Label1.text(), "second");
    EXPECT_EQ(p.counters.SwapCount, 4);
    p.Tick();
    EXPECT_EQ(p.counters.PageNo, 3);
    EXPECT_EQ(p.window.ShownPane().PictureText(), "");
    EXPECT_EQ(p.window.Label1.text(), "third");
}

INSTANTIATE_TEST_SUITE_P(Cases, ResumePreloadFailure,
    ::testing::Values(ResumePreloadCase { "missing", true }, ResumePreloadCase { "broken", false }),
    [](const auto& info) { return info.param.name; });

TEST(ResumeMode, PageTheScenarioDoesNotHaveChangesNothing)
{
    Presenter p(ScenarioText(kThreePages));
    for (std::int32_t page : { 0, -1, 4, 5, 2147483647 }) {
        p.Resume(page);
        EXPECT_THAT(p.window.log, IsEmpty()) << page;
    }
}

// Reading a whole story page by page: every page must show its own picture,
// whatever the pages before it, the beginning command and resumes did.
TEST(PageTurns, EveryPageShowsItsOwnPicture)
{
    const std::vector<PageLines> story = { { "a.jpg" }, { "b.jpg" }, { "b.jpg" }, { "c.jpg" }, { "a.jpg" },
        { "a.jpg" }, { "a.jpg" }, { "d.jpg" }, { "e.jpg" } };
    Presenter p(ScenarioText(story));
    auto expect_page = [&](std::int32_t page) {
        EXPECT_EQ(p.window.ShownPane().PictureText(), story[page - 1].picture) << "page " << page;
        EXPECT_NE(p.window.Image1.visible(), p.window.Image2.visible()) << "page " << page;
    };
    p.ShowFirstPage();
    expect_page(1);
    for (std::int32_t page = 2; page <= 9; ++page) {
        p.Tick();
        expect_page(page);
    }
    // The beginning command after an odd number of preloads.
    p.ShowFirstPage();
    for (std::int32_t page = 2; page <= 3; ++page) {
        p.Tick();
        expect_page(page);
    }
    // The beginning command with an even counter (pages 1 and 2 differ).
    ASSERT_EQ(p.counters.SwapCount % 2, 0);
    p.ShowFirstPage();
    p.Tick();
    expect_page(2);
    // Resumes at every page, with either parity, then reading on.
    for (std::int32_t resumed = 1; resumed <= 8; ++resumed) {
        for (std::int32_t swap_count : { 6, 7 }) {
            p.counters = { resumed, swap_count };
            p.Resume(resumed);
            expect_page(resumed);
            for (std::int32_t page = resumed + 1; page <= 9; ++page) {
                p.Tick();
                expect_page(page);
            }
        }
    }
}

} // namespace
} // namespace pavo
