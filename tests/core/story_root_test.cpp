/*
 * Checks how a path given by the user becomes the story's root folder. Each case builds the same
 * small tree and passes StoryRootFor a path into it, which may name the root, its data folder or
 * the scenario file, in any letter case. Where no story is recognised, the path itself comes back,
 * absolute and normalised.
 */
#include "core/story_root.h"
#include "support/story_folder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace pavo {
namespace {

namespace fs = std::filesystem;

struct RootCase {
    const char* name;
    std::string argument; // below the temporary folder
    std::string root; // below the temporary folder
};

class StoryRoot : public ::testing::TestWithParam<RootCase> { };

// tmp/story/data/data.txt, tmp/Other/DATA/Data.TXT, tmp/empty/ and
// tmp/story/data/a.jpg.
TEST_P(StoryRoot, IsTheFolderThatHoldsData)
{
    testing::StoryFolder tmp;
    fs::create_directories(tmp.path / "story/data");
    std::ofstream(tmp.path / "story/data/data.txt") << "end\n";
    std::ofstream(tmp.path / "story/data/a.jpg") << "x";
    fs::create_directories(tmp.path / "Other/DATA");
    std::ofstream(tmp.path / "Other/DATA/Data.TXT") << "end\n";
    fs::create_directories(tmp.path / "empty");
    // Paths compare element by element, so "story/" and "story" differ; the trailing slash case
    // proves that the slash is dropped.
    EXPECT_EQ(StoryRootFor(tmp.path / GetParam().argument), (tmp.path / GetParam().root).lexically_normal());
}

// The dot segments first reduce to story/data/data.txt, and two steps up from there is story.
// a.jpg lies in the same folder but isn't the scenario, so its path stays as it is.
INSTANTIATE_TEST_SUITE_P(Cases, StoryRoot,
    ::testing::Values(RootCase { "the_story_folder", "story", "story" },
        RootCase { "with_a_trailing_slash", "story/", "story" },
        RootCase { "the_data_folder", "story/data", "story" },
        RootCase { "the_scenario", "story/data/data.txt", "story" },
        RootCase { "names_in_any_case", "Other", "Other" },
        RootCase { "the_data_folder_in_any_case", "Other/DATA", "Other" },
        RootCase { "the_scenario_in_any_case", "Other/DATA/Data.TXT", "Other" },
        RootCase { "dot_segments", "story/data/../data/./data.txt", "story" },
        RootCase { "a_folder_without_a_story", "empty", "empty" },
        RootCase { "a_missing_folder", "missing", "missing" },
        RootCase { "another_file", "story/data/a.jpg", "story/data/a.jpg" }),
    [](const auto& info) { return info.param.name; });

// The folder doesn't exist, so only the working directory is put in front.
TEST(StoryRoot, ARelativeArgumentIsTakenFromTheWorkingDirectory)
{
    EXPECT_EQ(StoryRootFor("no-such-story"), (fs::current_path() / "no-such-story").lexically_normal());
}

} // namespace
} // namespace pavo
