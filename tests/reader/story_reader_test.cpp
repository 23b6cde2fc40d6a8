#include "music/media_device_owner.h"
#include "reader/story_reader.h"
#include "support/reader_over_fakes.h"
#include "support/scenario_text.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::PageLines;
using testing::ScenarioText;

// Each entry gives the picture, three lines of text and the music cue. Pages 2 and 3 have the cue
// "on", which names no file, so bgm.wav is the one sound of this story. Two turns from page 1
// reach the last page, and several tests count on that.
const std::vector<PageLines> kThreePages = {
    { "a.jpg", "first", "2", "3", "bgm.wav", "y" },
    { "b.jpg", "second", "2", "3", "on" },
    { "c.jpg", "third", "2", "3", "on" },
};

// Writes the scenario but does not open it, so a test can still mark a picture as missing or a
// sound as failing before the start-up reads them.
struct Reader : testing::ReaderOverFakes {
    explicit Reader(const std::vector<PageLines>& pages = kThreePages) { WriteScenario(ScenarioText(pages)); }
    // Drops the start-up's lines, so that a test sees just what its own commands cause. A test
    // that checks the start-up itself calls `reader.OpenStory()` directly.
    void Open()
    {
        reader.OpenStory();
        window.log.clear();
    }
};

// The fake window logs a box as its kind followed by its message.
const std::string kScenarioMissingBox = std::string("information box ") + kScenarioMissingMessage;

struct MissingScenarioCase {
    const char* name;
    // Gets the folder above `data`, and runs before the story is opened.
    std::function<void(const fs::path& root)> make;
};

class MissingScenario : public ::testing::TestWithParam<MissingScenarioCase> { };

TEST_P(MissingScenario, StopsBothClocksSaysSoAndEnds)
{
    // The bare fixture is used because `Reader` would write a scenario, and this test needs a
    // folder without one.
    testing::ReaderOverFakes r;
    GetParam().make(r.folder.path);
    EXPECT_THROW(r.reader.OpenStory(), ProcessExit);
    // ElementsAre matches the whole log: both clocks are off before the box appears, and nothing
    // is drawn, loaded or played on the way to the end.
    EXPECT_THAT(r.window.log, ElementsAre("Timer1 off", "Timer2 off", kScenarioMissingBox, "end process"));
    ASSERT_EQ(r.window.boxes.details.size(), 1u);
    // The details are kept apart from the log. Just their beginning is compared, up to the full
    // path of the data folder, so what follows it may differ between the cases.
    EXPECT_THAT(r.window.boxes.details[0],
        ::testing::StartsWith("no scenario: data\\data.txt (" + (r.folder.path / "data").string()));
}

// The first case changes nothing, because the fixture's folder starts without a scenario. The last
// one makes data.txt exist as a folder, so a check that the path exists would not be enough to
// pass.
INSTANTIATE_TEST_SUITE_P(Cases, MissingScenario,
    ::testing::Values(MissingScenarioCase { "no_scenario", [](const fs::path&) {} },
        MissingScenarioCase { "no_data_folder", [](const fs::path& root) { fs::remove_all(root / "data"); } },
        MissingScenarioCase { "scenario_is_a_folder",
            [](const fs::path& root) { fs::create_directory(root / "data" / "data.txt"); } }),
    [](const auto& info) { return info.param.name; });

TEST(StoryReader, OpensTheStoryOfItsOwnFolderWhateverTheWorkingDirectory)
{
    Reader r;
    // The working directory holds no story: the reader reads its own folder.
    ASSERT_FALSE(fs::exists(fs::current_path() / "data" / "data.txt"));
    r.reader.OpenStory();
    // The order matters here. Page 1's picture goes into Image1, then page 2's is loaded ahead
    // into the hidden Image2. The decoder is released before the music file is opened, and Timer2
    // starts after "play".
    EXPECT_THAT(r.window.log,
        ElementsAre("Timer1 off", "Timer2 off", "N18 enabled", "N17 enabled", "N16 enabled", "Timer1 off",
            "N18 enabled", "N17 enabled", "N16 enabled", "Label1 colour 255,255,0", "Label2 colour 255,255,0",
            "Label3 colour 255,255,0", "Label1 text ''", "Label2 text ''", "Label3 text ''", "Image2 hide",
            "Image2 back", "Image1 show", "load a.jpg", "Image1 picture a.jpg", "load b.jpg",
            "Image2 picture b.jpg", "Label1 text 'first'", "decoder released", "open data/bgm.wav", "play",
            "Timer2 on"));
    // The page number is still 1 although b.jpg is already loaded: a picture read ahead does not
    // count as a page turned.
    EXPECT_EQ(r.reader.counters().PageNo, 1);
    EXPECT_EQ(r.reader.counters().SwapCount, 1);
}

TEST(StoryReader, APageClockTickTurnsToTheNextPage)
{
    Reader r;
    r.Open();
    r.reader.TurnPage();
    EXPECT_EQ(r.reader.counters().PageNo, 2);
    EXPECT_EQ(r.window.ShownPane().PictureText(), "b.jpg");
    EXPECT_EQ(r.window.Label1.text(), "second");
    r.reader.TurnPage();
    EXPECT_EQ(r.reader.counters().PageNo, 3);
    EXPECT_EQ(r.window.ShownPane().PictureText(), "c.jpg");
    EXPECT_FALSE(r.window.N18.Enabled()); // the last page
}

// A page turned by hand has the effects of a clock tick; a running clock then
// starts its countdown again.
class HandPageTurn : public ::testing::TestWithParam<bool> { };

TEST_P(HandPageTurn, DoesWhatATickDoes)
{
    const bool clock_runs = GetParam();
    Reader by_tick;
    Reader by_hand;
    for (Reader* r : { &by_tick, &by_hand }) {
        r->Open();
        r->window.Timer1.SetEnabled(clock_runs);
        r->window.log.clear();
    }
    by_tick.reader.TurnPage();
    by_hand.reader.TurnPageByHand();
    std::vector<std::string> expected = by_tick.window.log;
    if (clock_runs) {
        expected.push_back("Timer1 off");
        expected.push_back("Timer1 on");
    }
    EXPECT_EQ(by_hand.window.log, expected);
    EXPECT_EQ(by_hand.reader.counters().PageNo, 2);
    EXPECT_EQ(by_hand.window.ShownPane().PictureText(), "b.jpg");
    EXPECT_EQ(by_hand.window.Timer1.Enabled(), clock_runs);
}

INSTANTIATE_TEST_SUITE_P(Clock, HandPageTurn, ::testing::Bool(),
    [](const auto& info) { return info.param ? "running" : "stopped"; });

TEST(StoryReader, HandPageTurnsStopAtTheEndUntilTheStoryStartsAgain)
{
    Reader r;
    r.Open();
    r.window.Timer1.SetEnabled(true);
    r.reader.TurnPageByHand();
    r.reader.TurnPageByHand(); // onto the last page: the clock stops, start is greyed
    EXPECT_EQ(r.reader.counters().PageNo, 3);
    EXPECT_FALSE(r.window.Timer1.Enabled());
    r.window.log.clear();
    r.reader.TurnPageByHand();
    r.reader.TurnPageByHand();
    EXPECT_THAT(r.window.log, IsEmpty());
    EXPECT_EQ(r.reader.counters().PageNo, 3);
    EXPECT_EQ(r.window.ShownPane().PictureText(), "c.jpg");

    r.reader.GoToBeginning();
    r.reader.TurnPageByHand();
    EXPECT_EQ(r.reader.counters().PageNo, 2);
    EXPECT_EQ(r.window.ShownPane().PictureText(), "b.jpg");
    EXPECT_FALSE(r.window.Timer1.Enabled()); // the beginning leaves the clock off
}

TEST(StoryReader, ABookmarkLoadedAfterTheEndLetsHandPageTurnsGoOn)
{
    Reader r;
    r.Open();
    r.reader.TurnPageByHand();
    r.reader.SaveBookmark(); // page 2
    r.reader.TurnPageByHand();
    ASSERT_FALSE(r.window.N18.Enabled());
    r.reader.LoadBookmark();
    EXPECT_EQ(r.reader.counters().PageNo, 2);
    r.reader.TurnPageByHand();
    EXPECT_EQ(r.reader.counters().PageNo, 3);
    EXPECT_EQ(r.window.ShownPane().PictureText(), "c.jpg");
}

struct CommandCase {
    const char* name;
    std::function<void(StoryReader&)> command;
    // The lines the log must begin with. What the command does after them is left open.
    std::vector<std::string> first_effects;
};

class ReaderCommand : public ::testing::TestWithParam<CommandCase> { };

// The menu commands that stop the page turns do so before anything else.
TEST_P(ReaderCommand, BeginsAsTheMenuSays)
{
    Reader r;
    r.Open();
    // The clock runs beforehand, so "Timer1 off" is a real stop. For the start command it means
    // that "Timer1 on" is logged even when the clock is already on.
    r.window.Timer1.SetEnabled(true);
    r.window.log.clear();
    GetParam().command(r.reader);
    const auto& expected = GetParam().first_effects;
    // Must be an ASSERT: the range below reads `expected.size()` lines from the start of the log
    // and would run past the end of a shorter one.
    ASSERT_GE(r.window.log.size(), expected.size());
    EXPECT_EQ(
        std::vector<std::string>(r.window.log.begin(), r.window.log.begin() + expected.size()), expected);
}

// No bookmark has been saved in the fresh folder, so loading one reports that the bookmark file
// was not found, after the clock has stopped.
INSTANTIATE_TEST_SUITE_P(Cases, ReaderCommand,
    ::testing::Values(CommandCase { "start", [](StoryReader& r) { r.StartPageTurns(); }, { "Timer1 on" } },
        CommandCase { "pause", [](StoryReader& r) { r.PausePageTurns(); }, { "Timer1 off" } },
        CommandCase { "save_bookmark", [](StoryReader& r) { r.SaveBookmark(); }, { "Timer1 off" } },
        CommandCase { "load_bookmark", [](StoryReader& r) { r.LoadBookmark(); },
            { "Timer1 off", "information box しおりファイルが見付かりませんでした。" } },
        CommandCase { "beginning", [](StoryReader& r) { r.GoToBeginning(); },
            { "Timer1 off", "N18 enabled", "N17 enabled", "N16 enabled" } }),
    [](const auto& info) { return info.param.name; });

TEST(StoryReader, PageIntervalsAreWholeSeconds)
{
    Reader r;
    r.Open();
    // The interval is given in seconds and the timer holds milliseconds, so 3 becomes 3000.
    for (std::uint32_t seconds = 1; seconds <= 10; ++seconds) {
        r.reader.SetPageInterval(seconds);
        EXPECT_EQ(r.window.Timer1.Interval(), seconds * 1000);
    }
}

TEST(StoryReader, QuitEndsTheProcess)
{
    Reader r;
    r.Open();
    EXPECT_THROW(r.reader.Quit(), ProcessExit);
    EXPECT_THAT(r.window.log, ElementsAre("end process"));
}

TEST(StoryReader, TheBookmarkIsKeptInTheStoryFolder)
{
    Reader r;
    r.Open();
    r.reader.TurnPage();
    r.reader.SaveBookmark();
    std::ifstream in(r.folder.path / "data" / "shiori.txt", std::ios::binary);
    std::string saved;
    std::getline(in, saved);
    EXPECT_EQ(saved, "0002002");
    r.reader.GoToBeginning();
    r.window.log.clear();
    r.reader.LoadBookmark();
    EXPECT_EQ(r.reader.counters().PageNo, 2);
    EXPECT_EQ(r.window.ShownPane().PictureText(), "b.jpg");
}

TEST(StoryReader, AStoryStopClosesBothClocksBeforeTheBox)
{
    Reader r;
    // c.jpg belongs to page 3, but it is loaded ahead when page 2 is shown. The start-up needs
    // just a.jpg and b.jpg and succeeds; the first turn then fails.
    r.pictures.missing.insert("c.jpg");
    r.Open();
    r.window.Timer1.SetEnabled(true);
    r.window.log.clear();
    EXPECT_THROW(r.reader.TurnPage(), ProcessExit);
    // The music plays on to the end of its pass and stops there (switching
    // the loop timer off tells the device); the decoder is released as the
    // stop unwinds the page turn.
    ASSERT_GE(r.window.log.size(), 6u);
    EXPECT_THAT(std::vector<std::string>(r.window.log.end() - 6, r.window.log.end()),
        ElementsAre("Timer1 off", "Timer2 off", "repeat off", "custom box 画像ファイル名が不正です。",
            "end process", "decoder released"));
}

// For an author only the story stops: the same box, then StoryHalted
// instead of the end of the process, and the page shown stays the one
// before, the page clock off.
TEST(StoryReader, ForAnAuthorAStoryStopKeepsTheWindow)
{
    Reader r;
    r.window.process.ends_with_story_stop = false;
    r.pictures.missing.insert("c.jpg");
    r.Open();
    r.window.Timer1.SetEnabled(true);
    r.window.log.clear();
    EXPECT_THROW(r.reader.TurnPage(), StoryHalted);
    EXPECT_THAT(r.window.log, ::testing::Contains("custom box 画像ファイル名が不正です。"));
    EXPECT_THAT(r.window.log, ::testing::Not(::testing::Contains("end process")));
    EXPECT_FALSE(r.window.Timer1.Enabled());
    EXPECT_EQ(r.window.ShownPane().PictureText(), "b.jpg");
}

TEST(StoryReader, ASoundThatCannotBeOpenedStopsTheStoryTheSameWay)
{
    Reader r({ { "a.jpg", "1", "2", "3", "on" }, { "b.jpg", "1", "2", "3", "bad.wav" }, { "c.jpg" } });
    // The device knows sounds by the path it logs, relative to the story folder and with a forward
    // slash, while the scenario names just the file.
    r.device.failing.insert("data/bad.wav");
    r.Open();
    EXPECT_THROW(r.reader.TurnPage(), ProcessExit);
    ASSERT_GE(r.window.log.size(), 4u);
    // Nothing follows "end process" here, unlike after a missing picture: the decoder is released
    // before a page's sound is opened.
    EXPECT_THAT(std::vector<std::string>(r.window.log.end() - 4, r.window.log.end()),
        ElementsAre("Timer1 off", "Timer2 off", "custom box 音声ファイル名が不正です。", "end process"));
    ASSERT_EQ(r.window.boxes.details.size(), 1u);
    // The detail gives the name with the backslash, the full path that was tried and the device's
    // own error text.
    EXPECT_EQ(r.window.boxes.details[0],
        "the story ends: sound data\\bad.wav (" + (r.folder.path / "data/bad.wav").string()
            + "): cannot open data/bad.wav");
}

// Page 1's cue makes the device and opens its file on it, so the device's
// refusal ends the story during the start-up, as at any cue.
TEST(StoryReader, PageOnesCueOpensItsFileOnTheDeviceItMakes)
{
    testing::StoryFolder folder;
    std::ofstream(folder.path / "data" / "data.txt", std::ios::binary) << ScenarioText(kThreePages);
    testing::FakeWindow window;
    testing::FakePictures pictures;
    testing::FakeDecoderFactory decoders { window.log, pictures };
    MediaDeviceOwner music([&] {
        window.log.push_back("device made");
        auto device = std::make_unique<testing::FakeMediaDevice>(window.log, folder.path);
        device->failing.insert("data/bgm.wav");
        return device;
    });
    StoryReader reader { folder.path, window.Controls(), music, decoders };
    EXPECT_EQ(music.Made(), nullptr);
    EXPECT_THROW(reader.OpenStory(), ProcessExit);
    const auto made = std::find(window.log.begin(), window.log.end(), "device made");
    ASSERT_NE(made, window.log.end());
    EXPECT_THAT(std::vector<std::string>(made, window.log.end()),
        ElementsAre("device made", "open data/bgm.wav", "Timer1 off", "Timer2 off",
            "custom box 音声ファイル名が不正です。", "end process"));
    ASSERT_EQ(window.boxes.details.size(), 1u);
    EXPECT_EQ(window.boxes.details[0],
        "the story ends: sound data\\bgm.wav (" + (folder.path / "data/bgm.wav").string()
            + "): cannot open data/bgm.wav");
}

TEST(StoryReaderPause, PStartsAStoppedClockPausesARunningOneAndStartsNothingAfterTheEnd)
{
    Reader r;
    r.Open();
    r.reader.TogglePageTurns();
    EXPECT_TRUE(r.window.Timer1.Enabled());
    r.reader.TogglePageTurns();
    EXPECT_FALSE(r.window.Timer1.Enabled());
    EXPECT_EQ(r.reader.counters().PageNo, 1);
    r.reader.TurnPage();
    r.reader.TurnPage(); // the last page: the story has ended
    ASSERT_FALSE(r.window.N18.Enabled());
    // The clock is off here, so this call would start it were the story not at its end. After
    // GoToBeginning the same call does start it.
    r.reader.TogglePageTurns();
    EXPECT_FALSE(r.window.Timer1.Enabled());
    r.reader.GoToBeginning();
    r.reader.TogglePageTurns();
    EXPECT_TRUE(r.window.Timer1.Enabled());
}

TEST(StoryReaderGoToPage, ShowsThePageAsItsBookmarkWouldAndRefusesAPageTheScenarioLacks)
{
    for (const std::int32_t page : { 2, 3 }) {
        Reader by_page;
        by_page.Open();
        by_page.window.Timer1.SetEnabled(true);
        const std::int32_t swap_count = by_page.reader.counters().SwapCount;
        by_page.window.log.clear();
        by_page.reader.GoToPage(page);
        Reader by_bookmark;
        by_bookmark.Open();
        by_bookmark.window.Timer1.SetEnabled(true);
        std::ofstream(by_bookmark.folder.path / "data" / "shiori.txt") << "000" << page << "00" << swap_count;
        by_bookmark.window.log.clear();
        by_bookmark.reader.LoadBookmark();
        EXPECT_EQ(by_page.window.log, by_bookmark.window.log) << page;
        EXPECT_EQ(by_page.reader.counters().PageNo, page);
        EXPECT_FALSE(by_page.window.Timer1.Enabled());
    }
    for (const std::int32_t page : { 0, -1, 4, 1000 }) {
        Reader r;
        r.Open();
        r.window.log.clear();
        r.reader.GoToPage(page);
        // The box says so in its own words: no bookmark is involved.
        EXPECT_THAT(r.window.log,
            ElementsAre("Timer1 off",
                "information box ページ " + std::to_string(page)
                    + " はありません。この物語は 3 ページまでです。"));
        EXPECT_THAT(r.window.boxes.details,
            ElementsAre("page " + std::to_string(page) + " is not in the story: its pages are 1 to 3"));
        EXPECT_EQ(r.reader.counters().PageNo, 1);
    }
}

// ---------------------------------------------------------------- back a page

// Pictures that repeat (pages 2 and 3 share one) and every kind of cue.
const std::vector<PageLines> kFivePages = {
    { "a.jpg", "one", "2", "3", "bgm.wav", "y" },
    { "b.jpg", "two", "2", "3", "on" },
    { "b.jpg", "three", "2", "3", "other.wav" },
    { "c.jpg", "four", "2", "3", "off" },
    { "a.jpg", "five", "2", "3", "on" },
};

// Tests how the line begins: `rfind(start, 0)` can match at position 0 only. "open data/bgm.wav"
// and "Timer2 on" count, while "load a.jpg" is a screen line.
bool IsMusicOrClock(const std::string& line)
{
    for (const char* start : { "open ", "play", "stop", "rewind", "position", "length", "repeat", "Timer" }) {
        if (line.rfind(start, 0) == 0) {
            return true;
        }
    }
    return false;
}

// What the window was told, without the music device and the clocks.
std::vector<std::string> ScreenLog(const testing::EventLog& log)
{
    std::vector<std::string> screen;
    std::copy_if(log.begin(), log.end(), std::back_inserter(screen),
        [](const std::string& line) { return !IsMusicOrClock(line); });
    return screen;
}

// Writes the same form as the reader's own bookmark: page 2 with swap count 2 gives "0002002".
std::string Bookmark(std::int32_t page, std::int32_t swap_count)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d%03d", page, swap_count);
    return text;
}

// From every page reached by the clock, going back shows the page before
// exactly as loading a bookmark of it with the same counters does.
TEST(StoryReaderTurnBack, ShowsThePageBeforeAsItsBookmarkWould)
{
    for (std::int32_t from = 2; from <= 5; ++from) {
        Reader back(kFivePages);
        back.Open();
        for (std::int32_t page = 1; page < from; ++page) {
            back.reader.TurnPage();
        }
        ASSERT_EQ(back.reader.counters().PageNo, from);
        const std::int32_t swap_count = back.reader.counters().SwapCount;
        back.window.log.clear();
        back.reader.TurnBackByHand();

        Reader resumed(kFivePages);
        resumed.Open();
        std::ofstream(resumed.folder.path / "data" / "shiori.txt") << Bookmark(from - 1, swap_count);
        resumed.window.log.clear();
        resumed.reader.LoadBookmark();

        EXPECT_EQ(ScreenLog(back.window.log), ScreenLog(resumed.window.log)) << "from page " << from;
        EXPECT_EQ(back.reader.counters().PageNo, from - 1);
        EXPECT_EQ(back.reader.counters().SwapCount, resumed.reader.counters().SwapCount) << "from " << from;
        EXPECT_EQ(back.window.ShownPane().PictureText(), resumed.window.ShownPane().PictureText())
            << "from " << from;
    }
}

struct BackMusicCase {
    std::int32_t from;
    std::vector<std::string> music; // what the device is told
};

class TurnBackMusic : public ::testing::TestWithParam<BackMusicCase> { };

// The music in force at the page before plays on when it is the sound that
// plays; otherwise it changes as a bookmark's page would change it.
TEST_P(TurnBackMusic, GoesOnOrChangesAsTheCuesInForceSay)
{
    Reader r(kFivePages);
    r.Open();
    for (std::int32_t page = 1; page < GetParam().from; ++page) {
        r.reader.TurnPage();
    }
    r.window.log.clear();
    r.reader.TurnBackByHand();
    std::vector<std::string> music;
    // Keeps the device's lines alone; the clocks are dropped because IsMusicOrClock accepts them
    // as well.
    std::copy_if(r.window.log.begin(), r.window.log.end(), std::back_inserter(music),
        [](const std::string& l) { return IsMusicOrClock(l) && l.rfind("Timer", 0) != 0; });
    EXPECT_EQ(music, GetParam().music);
}

// A page's own cue does not settle its music. Going back from page 3 lands on page 2, whose "on"
// names no file, so bgm.wav has to come from page 1's cue.
INSTANTIATE_TEST_SUITE_P(Cases, TurnBackMusic,
    ::testing::Values(BackMusicCase { 2, {} }, // bgm.wav plays on
        BackMusicCase { 3, { "open data/bgm.wav", "play" } }, // other.wav gives way to bgm.wav
        BackMusicCase { 4, { "open data/other.wav", "play" } }, // after "off": it starts again
        BackMusicCase { 5, { "stop", "repeat off" } })); // "off" is in force: silence

TEST(StoryReaderTurnBack, DoesNothingOnPageOne)
{
    Reader r(kFivePages);
    r.Open();
    r.window.Timer1.SetEnabled(true);
    r.window.log.clear();
    r.reader.TurnBackByHand();
    // The clock is running, yet not even its countdown is restarted when there is no page to go
    // back to.
    EXPECT_THAT(r.window.log, IsEmpty());
    EXPECT_EQ(r.reader.counters().PageNo, 1);
}

TEST(StoryReaderTurnBack, GivesTheNewPageTheRunningClocksWholeInterval)
{
    Reader r(kFivePages);
    r.Open();
    r.reader.TurnPage();
    r.window.Timer1.SetEnabled(true);
    r.window.log.clear();
    r.reader.TurnBackByHand();
    // The first "Timer1 off" must be followed at once by "Timer1 on": the countdown starts afresh,
    // and nothing happens between the two.
    const auto off = std::find(r.window.log.begin(), r.window.log.end(), "Timer1 off");
    ASSERT_NE(off, r.window.log.end());
    EXPECT_EQ(*std::next(off), "Timer1 on");
    EXPECT_TRUE(r.window.Timer1.Enabled());
}

// After the end the menu is as the beginning command leaves it, the clock
// can start again, and a bookmark saved then holds the page gone back to.
TEST(StoryReaderTurnBack, AfterTheEndEnablesWhatTheBeginningWouldAndSavesThatPage)
{
    Reader r;
    r.Open();
    r.window.Timer1.SetEnabled(true);
    r.reader.TurnPage();
    r.reader.TurnPage(); // the last page: the clock stops, start is greyed
    ASSERT_FALSE(r.window.N18.Enabled());
    r.reader.TurnBackByHand();
    EXPECT_TRUE(r.window.N18.Enabled());
    EXPECT_TRUE(r.window.N17.Enabled());
    EXPECT_TRUE(r.window.N16.Enabled());
    EXPECT_FALSE(r.window.Timer1.Enabled());
    EXPECT_EQ(r.window.ShownPane().PictureText(), "b.jpg");
    const std::int32_t swap_count = r.reader.counters().SwapCount;
    r.reader.SaveBookmark();
    std::ifstream saved(r.folder.path / "data" / "shiori.txt");
    std::string content;
    std::getline(saved, content);
    EXPECT_EQ(content, Bookmark(2, swap_count));
    r.reader.TurnPageByHand();
    EXPECT_EQ(r.window.ShownPane().PictureText(), "c.jpg");
}

} // namespace
} // namespace pavo
