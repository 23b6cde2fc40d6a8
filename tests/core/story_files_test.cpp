#include "core/program_errors.h"
#include "core/story_files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pavo {
namespace {

TEST(ReadWholeFile, ReadsBytesAndNamesWhatCannotBeOpened)
{
    const auto folder = std::filesystem::temp_directory_path() / "pavo_read_whole_file";
    std::filesystem::create_directories(folder);
    const std::string bytes("x\0y\r\n\xff", 6);
    std::ofstream(folder / "f", std::ios::binary) << bytes;
    EXPECT_EQ(ReadWholeFile(folder / "f", "f"), bytes);
    try {
        ReadWholeFile(folder / "missing", "data\\missing");
        FAIL() << "no error";
    } catch (const FileOpenError& error) {
        EXPECT_STREQ(error.what(), "ファイル data\\missing は開けません");
    }
    EXPECT_THROW(ReadWholeFile(folder, "a folder"), FileOpenError);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace pavo
