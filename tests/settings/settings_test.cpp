#include "settings/kept_pages.h"
#include "settings/last_folder.h"
#include "settings/settings_files.h"
#include "settings/sound_level.h"
#include "settings/view_settings.h"
#include "support/story_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace pavo {
namespace {

namespace fs = std::filesystem;

// The environment a test gives SettingsPlacesFrom.
std::map<std::string, std::string>* g_environment = nullptr;
// Reads the map through g_environment, which must be set before SettingsPlacesFrom is called. A
// name not in the map gives an empty string, so unset and empty look the same.
std::string FakeEnvironment(const char* name)
{
    const auto found = g_environment->find(name);
    return found == g_environment->end() ? std::string() : found->second;
}

struct PlacesCase {
    const char* name;
    std::map<std::string, std::string> environment;
    const char* config;
    const char* state;
};

class SettingsPlacesCase : public ::testing::TestWithParam<PlacesCase> { };

TEST_P(SettingsPlacesCase, FollowTheBaseDirectoryRules)
{
    std::map<std::string, std::string> environment = GetParam().environment;
    g_environment = &environment;
    const SettingsPlaces places = SettingsPlacesFrom(FakeEnvironment);
    EXPECT_EQ(places.config, fs::path(GetParam().config));
    EXPECT_EQ(places.state, fs::path(GetParam().state));
}

// A relative XDG_CONFIG_HOME falls back to HOME as if it were unset. With no HOME either, both
// places are empty paths.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsPlacesCase,
    ::testing::Values(PlacesCase { "home_only", { { "HOME", "/home/mi" } }, "/home/mi/.config/pavolinde",
                          "/home/mi/.local/state/pavolinde" },
        PlacesCase { "xdg_given",
            { { "HOME", "/home/mi" }, { "XDG_CONFIG_HOME", "/c" }, { "XDG_STATE_HOME", "/s" } },
            "/c/pavolinde", "/s/pavolinde" },
        // A relative XDG path is to be ignored, as the rules say.
        PlacesCase { "xdg_relative", { { "HOME", "/home/mi" }, { "XDG_CONFIG_HOME", "rel" } },
            "/home/mi/.config/pavolinde", "/home/mi/.local/state/pavolinde" },
        PlacesCase { "nothing", {}, "", "" }),
    [](const auto& info) { return info.param.name; });

// `folder` must be declared before `places`: members are initialised in that order, and `places`
// is built from folder.path.
struct Places {
    testing::StoryFolder folder;
    SettingsPlaces places { folder.path / "config" / "pavolinde", folder.path / "state" / "pavolinde" };
};

TEST(SoundLevel, StepsStayWithinSilenceAndFullAndEndAMute)
{
    SoundLevel level;
    EXPECT_EQ(level.volume(), 100);
    EXPECT_DOUBLE_EQ(level.Gain(), 1.0);
    level.Louder();
    EXPECT_EQ(level.volume(), 100);
    level.ToggleMute();
    EXPECT_TRUE(level.muted());
    EXPECT_DOUBLE_EQ(level.Gain(), 0.0);
    EXPECT_EQ(level.volume(), 100); // the volume waits behind the mute
    // One step down both ends the mute and lowers the volume, from 100 to 90.
    level.Quieter();
    EXPECT_FALSE(level.muted());
    EXPECT_EQ(level.volume(), 90);
    EXPECT_DOUBLE_EQ(level.Gain(), 0.9);
    // Nine of the twenty steps bring 90 down to 0; the others must leave it there.
    for (int i = 0; i < 20; ++i) {
        level.Quieter();
    }
    EXPECT_EQ(level.volume(), 0);
    EXPECT_DOUBLE_EQ(level.Gain(), 0.0);
}

TEST(SoundLevel, KeepsTheVolumeNotTheMuteAcrossRuns)
{
    Places p;
    EXPECT_EQ(SoundLevel::Load(p.places).volume(), 100); // nothing kept yet
    SoundLevel level;
    level.Quieter();
    level.Quieter();
    level.ToggleMute();
    ASSERT_TRUE(level.Save(p.places));
    // Two steps of 10 down from 100. The mute leaves no trace in the file, so the loaded level is
    // not muted.
    EXPECT_EQ(ReadSettingsFile(p.places.config / "sound"), "volume=80\n");
    const SoundLevel again = SoundLevel::Load(p.places);
    EXPECT_EQ(again.volume(), 80);
    EXPECT_FALSE(again.muted());
}

TEST(SoundLevel, ADamagedFileGivesFullVolume)
{
    for (const char* content :
        { "", "volume=", "volume=101\n", "volume=-5", "volume=5x", "loud\n", "volume=+7" }) {
        EXPECT_FALSE(SoundLevel::Parse(content)) << content;
    }
    EXPECT_EQ(SoundLevel::Parse("# mine\nvolume=30")->volume(), 30);
}

// A settings or state file that is there but cannot be read, or says nothing
// usable, leaves the default and one line on standard error; a missing one
// says nothing.
struct UnreadableCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool told;
};

class UnreadableSettings : public ::testing::TestWithParam<UnreadableCase> { };

TEST_P(UnreadableSettings, GiveTheDefaultAndOneLine)
{
    Places p;
    fs::create_directories(p.places.config);
    fs::create_directories(p.places.state);
    GetParam().make(p.places.config / "sound");
    GetParam().make(p.places.config / "view");
    GetParam().make(p.places.state / "last-folder");
    GetParam().make(p.places.state / "pages");
    ::testing::internal::CaptureStderr();
    const SoundLevel level = SoundLevel::Load(p.places);
    const ViewSettings view = ViewSettings::Load(p.places);
    const fs::path last = LoadLastFolder(p.places);
    const auto kept = LoadKeptPage(p.places, p.folder.path);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(level.volume(), SoundLevel().volume());
    EXPECT_EQ(view.text_look, TextLook::AsMade);
    EXPECT_EQ(view.zoom_step, 0);
    EXPECT_EQ(last, fs::path());
    EXPECT_FALSE(kept);
    const auto lines = std::count(told.begin(), told.end(), '\n');
    EXPECT_EQ(lines, GetParam().told ? 4 : 0) << told;
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableSettings,
    ::testing::Values(UnreadableCase { "missing", [](const fs::path&) {}, false },
        // Reading it fails: read(2) refuses a count that is no multiple of 8.
        UnreadableCase { "read_fails",
            [](const fs::path& file) { fs::create_symlink("/proc/self/pagemap", file); }, true },
        UnreadableCase { "a_folder", [](const fs::path& file) { fs::create_directory(file); }, true },
        UnreadableCase {
            "a_fifo", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, true },
        UnreadableCase { "too_large",
            [](const fs::path& file) { std::ofstream(file) << std::string(100000, 'x'); }, true },
        UnreadableCase {
            "nonsense", [](const fs::path& file) { std::ofstream(file) << "loud/relative"; }, true }),
    [](const auto& info) { return info.param.name; });

TEST(SoundLevel, AFolderThatCannotBeMadeIsNoSave)
{
    Places p;
    // The temporary stream closes at the end of the statement, so the file is in place before Save
    // tries to make config/pavolinde below it.
    std::ofstream(p.folder.path / "config") << "a file where the folder should be";
    EXPECT_FALSE(SoundLevel().Save(p.places));
    // Empty places, as when the environment names none, also make Save answer false.
    EXPECT_FALSE(SoundLevel().Save(SettingsPlaces {}));
}

TEST(LastFolder, IsKeptAsTheFileSystemNamesIt)
{
    Places p;
    EXPECT_EQ(LoadLastFolder(p.places), fs::path());
    // The byte 0xFF never occurs in UTF-8, so the name has to come back as raw bytes.
    const fs::path folder = "/stories/\xe7\x89\xa9\xe8\xaa\x9e \xff"; // not all of it UTF-8
    SaveLastFolder(p.places, folder);
    EXPECT_EQ(LoadLastFolder(p.places), folder);
    SaveLastFolder(p.places, "relative/folder"); // not kept
    // The refused save leaves the earlier folder in place; it does not clear it.
    EXPECT_EQ(LoadLastFolder(p.places), folder);
}

TEST(LastFolder, AFileThatIsNoFolderNameIsNone)
{
    Places p;
    // The test writes the file itself, and an ofstream makes no directories.
    fs::create_directories(p.places.state);
    // The length 4 carries the NUL into the string; without it the content would be "/a", an
    // absolute path.
    for (const std::string& content : { std::string("relative"), std::string("/a\0b", 4), std::string() }) {
        std::ofstream(p.places.state / "last-folder", std::ios::binary | std::ios::trunc) << content;
        EXPECT_EQ(LoadLastFolder(p.places), fs::path());
    }
}

} // namespace
} // namespace pavo
