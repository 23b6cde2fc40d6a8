#include "settings/kept_pages.h"
#include "settings/settings_files.h"
#include "settings/view_settings.h"
#include "support/story_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pavo {
namespace {

namespace fs = std::filesystem;

struct Places {
    testing::StoryFolder folder;
    SettingsPlaces places { folder.path / "config" / "pavolinde", folder.path / "state" / "pavolinde" };
};

TEST(TextLook, TCyclesAsMadeOutlinedBandAndBack)
{
    EXPECT_EQ(NextTextLook(TextLook::AsMade), TextLook::Outlined);
    EXPECT_EQ(NextTextLook(TextLook::Outlined), TextLook::Band);
    EXPECT_EQ(NextTextLook(TextLook::Band), TextLook::AsMade);
}

TEST(ViewSettings, AreKeptAndReadBack)
{
    Places p;
    EXPECT_EQ(ViewSettings::Load(p.places).text_look, TextLook::AsMade);
    EXPECT_FALSE(fs::exists(p.places.config)); // nothing written by reading
    for (int step = 0; step < static_cast<int>(kZoomSteps.size()); ++step) {
        for (const TextLook look : { TextLook::AsMade, TextLook::Outlined, TextLook::Band }) {
            ASSERT_TRUE((ViewSettings { look, step }.Save(p.places)));
            const ViewSettings again = ViewSettings::Load(p.places);
            EXPECT_EQ(again.text_look, look);
            EXPECT_EQ(again.zoom_step, step);
        }
    }
    EXPECT_EQ(ReadSettingsFile(p.places.config / "view"), "text=band\nzoom=3\n");
    EXPECT_DOUBLE_EQ(ViewSettings::Load(p.places).Zoom(), 3.0);
}

TEST(ViewSettings, EachLineStandsAloneAndNonsenseIsNothing)
{
    const auto zoom_only = ViewSettings::Parse("# mine\nzoom=1.5\ntext=bold\n");
    ASSERT_TRUE(zoom_only);
    EXPECT_EQ(zoom_only->zoom_step, 1);
    EXPECT_EQ(zoom_only->text_look, TextLook::AsMade);
    EXPECT_EQ(ViewSettings::Parse("text=outlined")->text_look, TextLook::Outlined);
    for (const char* content : { "", "zoom=4\n", "zoom=1.50\n", "text=\n", "Text=band\n", "zoom= 2\n" }) {
        EXPECT_FALSE(ViewSettings::Parse(content)) << content;
    }
}

struct ZoomFitCase {
    int wanted;
    int room_width;
    int room_height;
    int step;
};

class ZoomFit : public ::testing::TestWithParam<ZoomFitCase> { };

TEST_P(ZoomFit, TheLargestStepThatTheScreenHolds)
{
    const ZoomFitCase& c = GetParam();
    EXPECT_EQ(ZoomStepThatFits(c.wanted, 644, 515, c.room_width, c.room_height), c.step);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomFit,
    ::testing::Values(ZoomFitCase { 3, 3840, 2160, 3 }, // 1932 x 1545
        ZoomFitCase { 3, 1920, 1080, 2 }, // 3 times is too wide
        ZoomFitCase { 3, 1920, 1000, 1 }, // 2 times (1288 x 1030) too tall
        ZoomFitCase { 2, 1288, 1030, 2 }, // exactly
        ZoomFitCase { 2, 1287, 1030, 1 }, ZoomFitCase { 1, 1024, 768, 0 }, // 966 x 773 > 768
        ZoomFitCase { 1, 966, 773, 1 }, ZoomFitCase { 0, 100, 100, 0 }, ZoomFitCase { 3, 100, 100, 0 }));

TEST(KeptPages, KeepTheLatestFirstByStoryAndAtMostTwoHundred)
{
    KeptPages kept;
    kept.Keep("/a", { 3, 2 });
    kept.Keep("/b", { 7, -4 });
    kept.Keep("/a", { 5, 6 }); // the newer page, moved first
    ASSERT_EQ(kept.entries().size(), 2u);
    EXPECT_EQ(kept.entries()[0].story, "/a");
    EXPECT_EQ(kept.Find("/a")->PageNo, 5);
    EXPECT_EQ(kept.Find("/a")->SwapCount, 6);
    EXPECT_EQ(kept.Find("/b")->SwapCount, -4);
    EXPECT_FALSE(kept.Find("/c"));
    for (int i = 0; i < 250; ++i) {
        kept.Keep("/story" + std::to_string(i), { i + 1, 1 });
    }
    ASSERT_EQ(kept.entries().size(), KeptPages::kStories);
    EXPECT_EQ(kept.entries().front().story, "/story249");
    EXPECT_EQ(kept.entries().back().story, "/story50");
    EXPECT_FALSE(kept.Find("/a"));
    const auto again = KeptPages::Parse(kept.Format());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Format(), kept.Format());
}

TEST(KeptPages, ANameWithLineEndsAndBackslashesReadsBackAsItWas)
{
    KeptPages kept;
    const fs::path odd = std::string("/stories/a\nb\\n\\\\c \xff");
    kept.Keep(odd, { 12, 3 });
    const std::string text = kept.Format();
    EXPECT_EQ(text, "pavolinde pages 1\n12 3 /stories/a\\nb\\\\n\\\\\\\\c \xff\n");
    const auto again = KeptPages::Parse(text);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->entries().at(0).story, odd);
}

TEST(KeptPages, ADamagedOrForeignFileIsNothing)
{
    for (const std::string& content : { std::string(), std::string("volume=50\n"),
             std::string("pavolinde pages 2\n"), std::string("pavolinde pages 1\n3 1 /a"), // cut short
             std::string("pavolinde pages 1\n0 1 /a\n"), std::string("pavolinde pages 1\n3 1 relative\n"),
             std::string("pavolinde pages 1\n3 /a\n"), std::string("pavolinde pages 1\n3  1 /a\n"),
             std::string("pavolinde pages 1\nx 1 /a\n"), std::string("pavolinde pages 1\n3 1 /a\\q\n"),
             std::string("pavolinde pages 1\n3 1 /a\\\n"), std::string("pavolinde pages 1\n3 1 /a\0b\n", 27),
             std::string("pavolinde pages 1\n99999999999 1 /a\n") }) {
        EXPECT_FALSE(KeptPages::Parse(content)) << content;
    }
    EXPECT_TRUE(KeptPages::Parse("pavolinde pages 1\n"));
    std::string too_many = "pavolinde pages 1\n";
    for (int i = 0; i <= static_cast<int>(KeptPages::kStories); ++i) {
        too_many += "1 1 /s" + std::to_string(i) + "\n";
    }
    EXPECT_FALSE(KeptPages::Parse(too_many));
}

TEST(KeptPage, IsKeptByTheStorysRealPathAndReplacesADamagedFile)
{
    Places p;
    const fs::path story = p.folder.path / "story";
    fs::create_directories(story / "data");
    fs::create_directory_symlink(story, p.folder.path / "link");
    EXPECT_FALSE(LoadKeptPage(p.places, story));
    ASSERT_TRUE(KeepPage(p.places, p.folder.path / "link", { 4, 5 }));
    const auto kept = LoadKeptPage(p.places, story / "data" / "..");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->PageNo, 4);
    EXPECT_EQ(kept->SwapCount, 5);
    EXPECT_EQ(ReadSettingsFile(p.places.state / "pages"),
        "pavolinde pages 1\n4 5 " + fs::canonical(story).string() + "\n");

    std::ofstream(p.places.state / "pages", std::ios::trunc) << "something else\n";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadKeptPage(p.places, story));
    ASSERT_TRUE(KeepPage(p.places, story, { 2, 2 }));
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("is not used"), std::string::npos) << told;
    EXPECT_EQ(LoadKeptPage(p.places, story)->PageNo, 2);
    EXPECT_FALSE(fs::exists(p.places.config)); // only the state folder
}

TEST(KeptPage, NoStateFolderKeepsNothing)
{
    EXPECT_FALSE(KeepPage(SettingsPlaces {}, "/story", { 2, 2 }));
    EXPECT_FALSE(LoadKeptPage(SettingsPlaces {}, "/story"));
}

} // namespace
} // namespace pavo
