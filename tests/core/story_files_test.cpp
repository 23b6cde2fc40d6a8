#include "core/program_errors.h"
#include "core/story_files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pavo {
namespace {

TEST(ReadWholeFile, ReadsBytesAndNamesWhatCannotBeOpened)
{
    const auto folder = std::filesystem::temp_directory_path() / "pavo_read_whole_file";
    std::filesystem::create_directories(folder);
    // The length is given because a plain literal would end at the NUL; the six bytes also hold CR
    // LF and an invalid UTF-8 byte, which must come back unchanged.
    const std::string bytes("x\0y\r\n\xff", 6);
    std::ofstream(folder / "f", std::ios::binary) << bytes;
    EXPECT_EQ(ReadWholeFile(folder / "f", "f"), bytes);
    try {
        ReadWholeFile(folder / "missing", "data\\missing");
        FAIL() << "no error";
    } catch (const FileOpenError& error) {
        EXPECT_STREQ(error.what(), "ファイル data\\missing は開けません");
    }
    // A folder exists but has no bytes to read, and must give the same error as a missing file.
    EXPECT_THROW(ReadWholeFile(folder, "a folder"), FileOpenError);
    std::filesystem::remove_all(folder);
}

class ReadFileBytesCapped : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at once apart; the removal that follows
        // clears what an earlier process with the same id may have left.
        folder_ = std::filesystem::temp_directory_path() / ("pavo_read_capped_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // The temporary stream closes at the end of the statement, so all ten bytes are written
        // before a test reads them.
        std::ofstream(folder_ / "f", std::ios::binary) << "0123456789";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

// The cap is inclusive: ten bytes pass with caps 10 and 11 and throw with 9.
TEST_F(ReadFileBytesCapped, ReadsAFileUpToTheCapAndRefusesALongerOne)
{
    const std::vector<std::uint8_t> digits { '0', '1', '2', '3', '4', '5', '6', '7', '8', '9' };
    EXPECT_EQ(ReadFileBytes(folder_ / "f", "f", 10), digits);
    EXPECT_EQ(ReadFileBytes(folder_ / "f", "f", 11), digits);
    EXPECT_EQ(ReadWholeFile(folder_ / "f", "f", 10), "0123456789");
    EXPECT_THROW(ReadWholeFile(folder_ / "f", "f", 9), FileTooLargeError);
    try {
        ReadFileBytes(folder_ / "f", "data\\f.jpg", 9);
        FAIL() << "no error";
    } catch (const FileTooLargeError& error) {
        EXPECT_STREQ(error.what(), "ファイル data\\f.jpg は大きすぎます");
    }
    // Zero is a real cap, not "no limit": ten bytes are refused, while an empty file still passes.
    EXPECT_THROW(ReadFileBytes(folder_ / "f", "f", 0), FileTooLargeError);
    std::ofstream(folder_ / "empty", std::ios::binary).flush();
    EXPECT_TRUE(ReadFileBytes(folder_ / "empty", "empty", 0).empty());
}

// A sparse file takes no disk: 3 GB is refused by its size, unread.
TEST_F(ReadFileBytesCapped, AHugeFileIsRefusedWithoutBeingRead)
{
    // The braces widen 3 before the shift, since 3 << 30 doesn't fit a 32-bit int.
    std::filesystem::resize_file(folder_ / "f", std::uintmax_t { 3 } << 30);
    EXPECT_THROW(ReadFileBytes(folder_ / "f", "f", std::uintmax_t { 1 } << 20), FileTooLargeError);
}

// A file is read no further than the size the file system reports: one that
// reports none (most of /proc, such as a process's page map) reads as empty.
TEST_F(ReadFileBytesCapped, AFileThatReportsNoSizeReadsAsEmpty)
{
    const std::filesystem::path endless = "/proc/self/status";
    if (!std::filesystem::is_regular_file(endless) || std::filesystem::file_size(endless) != 0) {
        GTEST_SKIP() << "no file here reports size 0 while it has content";
    }
    EXPECT_TRUE(ReadFileBytes(endless, "status").empty());
    EXPECT_TRUE(ReadWholeFile(endless, "status", 16).empty());
}

} // namespace
} // namespace pavo

namespace pavo {
namespace {

// A FIFO (or anything else that is no regular file) where a story file
// should be is refused at once: opening it never waits for a writer.
TEST_F(ReadFileBytesCapped, AFifoInAFilesPlaceIsRefusedWithoutWaiting)
{
    const std::filesystem::path fifo = folder_ / "picture.jpg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(WhyNotReadable(fifo), "is not a regular file");
    EXPECT_THROW(ReadWholeFile(fifo, "data\\picture.jpg"), FileOpenError);
    EXPECT_THROW(OpenSizedFile(fifo, "data\\picture.jpg", 100), FileOpenError);
    std::string why;
    EXPECT_EQ(OpenRegularFile(fifo, why), -1);
    EXPECT_EQ(WhyNotReadable(folder_), "is a folder");
    EXPECT_EQ(WhyNotReadable(folder_ / "none"), "is missing");
    EXPECT_EQ(WhyNotReadable(folder_ / "f"), "");
}

} // namespace
} // namespace pavo
