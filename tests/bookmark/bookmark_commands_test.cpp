#include "bookmark/bookmark_commands.h"
#include "support/fake_window.h"
#include "support/presenter_over_fakes.h"
#include "support/scenario_text.h"
#include "support/story_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace pavo {
namespace {

namespace fs = std::filesystem;

using ::testing::Contains;
using ::testing::ElementsAre;
using testing::FakeWindow;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::PageLines;
using testing::ScenarioText;
using ::testing::StartsWith;
using testing::StoryFolder;

const std::string kWriteFailedBox = std::string("information box ") + kBookmarkWriteFailed;
const std::string kNotFoundBox = std::string("information box ") + kBookmarkNotFound;
const std::string kPageMissingBox = std::string("information box ") + kBookmarkPageMissing;

// Pages 2 and 4 name no cue of their own, so a resume there takes the cue of the page before:
// a.wav for page 2 and c.wav for page 4. kCueInForce is indexed by page number minus one.
const std::vector<PageLines> kFourPages = { { "a.jpg", "first", "2", "3", "a.wav" }, { "b.jpg", "second" },
    { "c.jpg", "third", "2", "3", "c.wav" }, { "d.jpg", "fourth" } };
// The cue a resume at each page of kFourPages applies, as the fakes log it.
const char* const kCueInForce[] = { "cue a.wav @5", "cue a.wav @5", "cue c.wav @17", "cue c.wav @17" };

// The bookmark commands over a real page presenter on fakes.
struct Commands : testing::PresenterOverFakes {
    explicit Commands(const std::vector<PageLines>& pages = kFourPages)
        : PresenterOverFakes(ScenarioText(pages))
    {
    }

    void Save()
    {
        window.log.clear();
        commands.SaveBookmark();
    }
    void Load()
    {
        window.log.clear();
        commands.LoadBookmark();
    }
    // Shows page 1 and turns pages up to `page` as the page clock would.
    void ReadTo(std::int32_t page)
    {
        presenter.ShowFirstPage();
        // Relies on each turn raising PageNo, so `page` must be one that the scenario has. With 1
        // nothing is turned.
        while (counters.PageNo < page) {
            presenter.TurnPage();
        }
    }
    // What the menu shows after the story's end.
    void DisableMenu()
    {
        // Load empties the log after this, so the "enabled" entries a test finds there come from
        // the load itself.
        window.N18.SetEnabled(false);
        window.N17.SetEnabled(false);
        window.N16.SetEnabled(false);
    }
    fs::path Bookmark() const { return folder.path / "data" / "shiori.txt"; }
    // Binary mode keeps a "\r\n" in the content as it is. The temporary stream closes at the end
    // of the statement, so the bytes are on file before a command reads them.
    void PutBookmark(const std::string& bytes) const { std::ofstream(Bookmark(), std::ios::binary) << bytes; }
    // A missing file also gives an empty string, so a match with seven digits proves that the file
    // exists as well.
    static std::string Bytes(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Must stay declared above `commands`, which is built from folder.path: members are
    // initialized in the order of their declaration.
    StoryFolder folder;
    BookmarkCommands commands { window.boxes, counters, pages, presenter, folder.path };
};

// ---- save ------------------------------------------------------------------

struct SaveCase {
    const char* name;
    PageCounters counters;
    std::string content;
};

// The plain TEST cases with this name form a suite of their own. The parametrized ones are
// registered as Cases/BookmarkSave, so gtest does not meet two fixtures in one suite.
class BookmarkSave : public ::testing::TestWithParam<SaveCase> { };

TEST_P(BookmarkSave, StopsTheClockAndWritesThePosition)
{
    Commands c;
    c.counters = GetParam().counters;
    c.Save();
    EXPECT_THAT(c.window.log, IsEmpty());
    EXPECT_EQ(Commands::Bytes(c.Bookmark()), GetParam().content);
    // Saving does not move the reader.
    EXPECT_EQ(c.counters.PageNo, GetParam().counters.PageNo);
    EXPECT_EQ(c.counters.SwapCount, GetParam().counters.SwapCount);
}

// The counter field has three digits and takes the remainder by 1000: 1000 gives 000 and 123457
// gives 457. A negative remainder is raised by 1000, so -1 gives 999. As 1000 is even, odd stays
// odd and even stays even.
INSTANTIATE_TEST_SUITE_P(Cases, BookmarkSave,
    ::testing::Values(SaveCase { "page_3_counter_5", { 3, 5 }, "0003005" },
        SaveCase { "counter_1000", { 1, 1000 }, "0001000" },
        SaveCase { "large_odd_counter", { 2, 123457 }, "0002457" },
        SaveCase { "negative_counter", { 2, -1 }, "0002999" },
        SaveCase { "page_9999", { 9999, 1 }, "9999001" }),
    [](const auto& info) { return info.param.name; });

TEST(BookmarkSave, SavingTwiceKeepsOnlyTheSecond)
{
    Commands c;
    // Both saves differ in page and counter, so a leftover of the first in either field would
    // show.
    c.counters = { 2, 3 };
    c.Save();
    c.counters = { 4, 8 };
    c.Save();
    EXPECT_EQ(Commands::Bytes(c.Bookmark()), "0004008");
    EXPECT_THAT(c.window.log, IsEmpty());
}

TEST(BookmarkSave, AfterAPageTurnStoresWhatIsOnScreen)
{
    Commands c;
    c.ReadTo(3);
    c.Save();
    // Page 1 starts the counter at 1; the turns to pages 2 and 3 preloaded c.jpg and d.jpg.
    EXPECT_EQ(Commands::Bytes(c.Bookmark()), "0003003");
    EXPECT_EQ(c.counters.PageNo, 3);
}

class BookmarkSavePageTooLarge : public ::testing::TestWithParam<std::int32_t> { };

TEST_P(BookmarkSavePageTooLarge, ShowsTheWriteBoxAndKeepsTheOldBookmark)
{
    Commands c;
    // An older bookmark is in place first, so the test can tell a refusal that leaves the file
    // alone from one that empties it.
    c.PutBookmark("0002003");
    c.counters = { GetParam(), 1 };
    c.Save();
    EXPECT_THAT(c.window.log, ElementsAre(kWriteFailedBox));
    EXPECT_EQ(Commands::Bytes(c.Bookmark()), "0002003");
}

// 10000 is the first page that needs a fifth digit, and 2147483647 is the largest 32-bit value.
INSTANTIATE_TEST_SUITE_P(Cases, BookmarkSavePageTooLarge, ::testing::Values(10000, 12345, 2147483647));

TEST(BookmarkSave, WithoutADataFolderShowsTheWriteBox)
{
    Commands c;
    // fs::remove takes away a folder only when it is empty, and throws otherwise.
    fs::remove(c.folder.path / "data");
    c.counters = { 2, 3 };
    c.Save();
    EXPECT_THAT(c.window.log, ElementsAre(kWriteFailedBox));
    // The save neither made the data folder again nor left a file in the story folder instead.
    EXPECT_TRUE(fs::is_empty(c.folder.path));
}

TEST(BookmarkSave, AFolderNamedLikeTheBookmarkShowsTheWriteBox)
{
    Commands c;
    fs::create_directory(c.Bookmark());
    c.Save();
    EXPECT_THAT(c.window.log, ElementsAre(kWriteFailedBox));
    EXPECT_TRUE(fs::is_directory(c.Bookmark()));
}

TEST(BookmarkSave, ReplacesABookmarkNamedInCapitals)
{
    Commands c;
    fs::remove(c.folder.path / "data");
    fs::create_directory(c.folder.path / "DATA");
    std::ofstream(c.folder.path / "DATA" / "SHIORI.TXT", std::ios::binary) << "0001001";
    c.counters = { 3, 2 };
    c.Save();
    EXPECT_THAT(c.window.log, IsEmpty());
    EXPECT_EQ(Commands::Bytes(c.folder.path / "DATA" / "SHIORI.TXT"), "0003002");
    // Lists the folder because on a case-sensitive file system a second file, shiori.txt, could
    // appear beside the old one and the check of the bytes would not notice.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(c.folder.path / "DATA")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(names, ElementsAre("SHIORI.TXT"));
}

// ---- load ------------------------------------------------------------------

TEST(BookmarkLoad, WithoutAFileShowsTheBoxAndChangesNothing)
{
    Commands c;
    c.ReadTo(4); // the last page: the menu is disabled
    ASSERT_FALSE(c.window.N18.Enabled());
    const PageCounters before = c.counters;
    const std::string shown = c.window.ShownPane().PictureText();
    c.Load();
    EXPECT_THAT(c.window.log, ElementsAre(kNotFoundBox));
    EXPECT_EQ(c.counters.PageNo, before.PageNo);
    EXPECT_EQ(c.counters.SwapCount, before.SwapCount);
    EXPECT_EQ(c.window.ShownPane().PictureText(), shown);
    EXPECT_FALSE(c.window.N18.Enabled());
    EXPECT_FALSE(c.window.N17.Enabled());
    EXPECT_FALSE(c.window.N16.Enabled());
}

TEST(BookmarkLoad, AFolderNamedLikeTheBookmarkIsNoBookmark)
{
    Commands c;
    // A folder at that path exists but holds no bytes to read, so the answer is the same box as
    // for a missing file.
    fs::create_directory(c.Bookmark());
    c.counters = { 2, 5 };
    c.Load();
    EXPECT_THAT(c.window.log, ElementsAre(kNotFoundBox));
    EXPECT_EQ(c.counters.PageNo, 2);
    EXPECT_EQ(c.counters.SwapCount, 5);
}

TEST(BookmarkLoad, ShowsTheSavedPageInResumeMode)
{
    Commands c;
    c.DisableMenu();
    c.PutBookmark("0002003");
    c.Load();
    // ElementsAre fixes the order too. The counter 3 is odd, so page 2 goes into Image2, which is
    // brought up before Image1 is hidden. Page 2 has no cue, so a.wav of page 1 is applied, and
    // then c.jpg of page 3 is preloaded into the hidden Image1.
    EXPECT_THAT(c.window.log,
        ElementsAre("N18 enabled", "N17 enabled", "N16 enabled", "Label1 text ''", "Label2 text ''",
            "Label3 text ''", "Image2 show", "Image1 back", "load b.jpg", "Image2 picture b.jpg",
            "Image1 hide", "Label1 text 'second'", "cue a.wav @5", "load c.jpg", "Image1 picture c.jpg",
            "decoder released"));
    EXPECT_EQ(c.counters.PageNo, 2);
    EXPECT_EQ(c.counters.SwapCount, 4); // 3 from the file, then the preload of page 3
}

struct LoadCase {
    const char* name;
    std::string content;
    std::int32_t page;
    bool image2_shown;
    // The counter in the file plus one for the preload of the next page. The last page has nothing
    // to preload, so 0004001 stays at 1.
    std::int32_t swap_count_after;
};

class BookmarkLoadPage : public ::testing::TestWithParam<LoadCase> { };

TEST_P(BookmarkLoadPage, ShowsThePageInThePaneOfItsParity)
{
    const LoadCase& l = GetParam();
    Commands c;
    c.DisableMenu();
    c.counters = { 1, 1 };
    c.PutBookmark(l.content);
    c.Load();
    EXPECT_EQ(c.counters.PageNo, l.page);
    EXPECT_EQ(c.counters.SwapCount, l.swap_count_after);
    EXPECT_EQ(c.window.Image2.visible(), l.image2_shown);
    EXPECT_EQ(c.window.Image1.visible(), !l.image2_shown);
    EXPECT_EQ(c.window.ShownPane().PictureText(), kFourPages[l.page - 1].picture);
    EXPECT_TRUE(c.window.N18.Enabled());
    EXPECT_TRUE(c.window.N17.Enabled());
    EXPECT_TRUE(c.window.N16.Enabled());
    EXPECT_THAT(c.window.log, Contains(kCueInForce[l.page - 1]));
    EXPECT_THAT(c.window.log, Not(Contains(StartsWith("information box"))));
}

// The parity of the counter read decides the pane: 003 is odd and shows Image2, 004 is even and
// shows Image1. "3\n" has no counter bytes, which reads as 0 and so shows Image1. "-01" reads as
// -1, which is odd, and the preload brings it to 0.
INSTANTIATE_TEST_SUITE_P(Cases, BookmarkLoadPage,
    ::testing::Values(LoadCase { "odd_counter", "0002003", 2, true, 4 },
        LoadCase { "even_counter", "0002004", 2, false, 5 },
        LoadCase { "zero_counter", "0003000", 3, false, 1 },
        LoadCase { "counter_999", "0001999", 1, true, 1000 },
        LoadCase { "last_page_nothing_to_preload", "0004001", 4, true, 1 },
        LoadCase { "hand_written_page", "3\n", 3, false, 1 },
        LoadCase { "negative_counter", "0002-01", 2, true, 0 },
        LoadCase { "trailing_line_end", "0002003\r\n", 2, true, 4 }),
    [](const auto& info) { return info.param.name; });

// Save at a page, read elsewhere, load: the saved page is back, in the pane
// its counter's parity picks, and reading on shows each page's own picture.
class BookmarkRoundTrip : public ::testing::TestWithParam<PageCounters> { };

TEST_P(BookmarkRoundTrip, RestoresPageAndParity)
{
    const PageCounters saved = GetParam();
    Commands c;
    c.counters = saved;
    c.Save();
    c.ReadTo(1);
    c.counters.SwapCount = 10;
    c.Load();
    EXPECT_THAT(c.window.log, Not(Contains(StartsWith("information box"))));
    EXPECT_EQ(c.counters.PageNo, saved.PageNo);
    EXPECT_EQ(c.window.Image2.visible(), IsOdd(saved.SwapCount));
    EXPECT_EQ(c.window.ShownPane().PictureText(), kFourPages[saved.PageNo - 1].picture);
    for (std::int32_t page = saved.PageNo + 1; page <= 4; ++page) {
        c.presenter.TurnPage();
        EXPECT_EQ(c.window.ShownPane().PictureText(), kFourPages[page - 1].picture) << "page " << page;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BookmarkRoundTrip,
    ::testing::Values(PageCounters { 3, 1 }, PageCounters { 3, 2 }, PageCounters { 2, 1001 },
        PageCounters { 2, 1000 }, PageCounters { 1, -1 }, PageCounters { 1, -2 },
        PageCounters { 4, 2147483647 }, PageCounters { 2, -2147483647 - 1 }),
    [](const auto& info) {
        const auto count = info.param.SwapCount;
        // A test name may not hold a minus sign, so it is spelled out. The value is widened to 64
        // bits first because the negation of -2147483648 does not fit in 32.
        return "page_" + std::to_string(info.param.PageNo) + "_counter_"
            + (count < 0 ? "minus_" + std::to_string(-static_cast<std::int64_t>(count))
                         : std::to_string(count));
    });

struct MissingPageCase {
    const char* name;
    std::string content;
};

class BookmarkLoadMissingPage : public ::testing::TestWithParam<MissingPageCase> { };

TEST_P(BookmarkLoadMissingPage, ShowsTheBoxAndChangesNothing)
{
    Commands c;
    c.ReadTo(2);
    const PageCounters before = c.counters;
    c.PutBookmark(GetParam().content);
    c.Load();
    EXPECT_THAT(c.window.log, ElementsAre(kPageMissingBox));
    EXPECT_EQ(c.counters.PageNo, before.PageNo);
    EXPECT_EQ(c.counters.SwapCount, before.SwapCount);
    EXPECT_EQ(c.window.ShownPane().PictureText(), "b.jpg");
}

// "-001" reads as page -1, while an empty file and letters read as page 0, so they end in the same
// box as a page number past the scenario. With four pages, 5 is the first number too high.
INSTANTIATE_TEST_SUITE_P(Cases, BookmarkLoadMissingPage,
    ::testing::Values(MissingPageCase { "page_zero", "0000001" },
        MissingPageCase { "negative_page", "-001001" }, MissingPageCase { "end_marker_page", "0005001" },
        MissingPageCase { "beyond_the_end", "0006001" }, MissingPageCase { "largest_page", "9999999" },
        MissingPageCase { "empty_file", "" }, MissingPageCase { "letters", "abcdefg" }),
    [](const auto& info) { return info.param.name; });

TEST(BookmarkLoad, APageCutShortIsNotInTheScenario)
{
    // Page 3 has no cue line: the file ends after its text.
    Commands c({ { "a.jpg" }, { "b.jpg" } });
    // The third page has its picture and three text lines but lacks the fifth line, so a bookmark
    // may not open it although its start is there.
    c.lines.Load(ScenarioText({ { "a.jpg" }, { "b.jpg" } }, "") + "c.jpg\r\n1\r\n2\r\n3\r\n");
    c.PutBookmark("0003001");
    c.Load();
    EXPECT_THAT(c.window.log, ElementsAre(kPageMissingBox));
    EXPECT_EQ(c.counters.PageNo, 1);
}

TEST(BookmarkLoad, FindsTheBookmarkWhateverTheCaseOfItsName)
{
    Commands c;
    fs::remove(c.folder.path / "data");
    fs::create_directory(c.folder.path / "DATA");
    std::ofstream(c.folder.path / "DATA" / "SHIORI.TXT", std::ios::binary) << "0003002";
    c.Load();
    EXPECT_EQ(c.counters.PageNo, 3);
    EXPECT_EQ(c.window.ShownPane().PictureText(), "c.jpg");
    EXPECT_TRUE(c.window.Image1.visible());
    EXPECT_THAT(c.window.log, Contains(kCueInForce[2]));
}

} // namespace
} // namespace pavo
