#include "core/file_stamp.h"
#include "support/story_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pavo {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// --watch tells a change by a file's stamp: every way an editor saves
// changes it, looking at the file does not.
TEST(FileStamp, ChangesWithEveryWayAFileIsSaved)
{
    testing::StoryFolder folder;
    const fs::path file = folder.path / "data" / "data.txt";
    EXPECT_FALSE(StampOf(file).exists);
    Write(file, "a.jpg\n");
    const FileStamp written = StampOf(file);
    EXPECT_TRUE(written.exists);
    EXPECT_EQ(StampOf(file), written); // read again: the same
    std::ifstream(file).get();
    EXPECT_EQ(StampOf(file), written);

    Write(file, "b.jpg\n"); // in place, the same size
    const FileStamp in_place = StampOf(file);
    EXPECT_NE(in_place, written);

    const fs::path saved = folder.path / "data" / ".data.txt.swp";
    Write(saved, "b.jpg\n");
    fs::rename(saved, file); // a new file renamed over it
    const FileStamp renamed = StampOf(file);
    EXPECT_NE(renamed, in_place);
    EXPECT_NE(renamed.inode, in_place.inode);

    fs::remove(file);
    EXPECT_FALSE(StampOf(file).exists);
    EXPECT_EQ(StampOf(file), FileStamp {});
}

} // namespace
} // namespace pavo
