#include "bookmark/bookmark_file.h"
#include "scenario/page_counters.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pavo {
namespace {

namespace fs = std::filesystem;

using ::testing::ElementsAre;

// ---- FormatBookmark --------------------------------------------------------

struct FormatCase {
    const char* name;
    std::int32_t page;
    std::int32_t swap_count;
    std::optional<std::string> content;
};

class BookmarkFormat : public ::testing::TestWithParam<FormatCase> { };

TEST_P(BookmarkFormat, WritesFourDigitsOfPageAndThreeOfCounter)
{
    EXPECT_EQ(FormatBookmark(GetParam().page, GetParam().swap_count), GetParam().content);
}

constexpr std::int32_t kMax = 2147483647;
constexpr std::int32_t kMin = -2147483647 - 1;

INSTANTIATE_TEST_SUITE_P(Cases, BookmarkFormat,
    ::testing::Values(FormatCase { "page_12_counter_3", 12, 3, "0012003" },
        FormatCase { "first_page", 1, 1, "0001001" }, FormatCase { "zeros", 0, 0, "0000000" },
        FormatCase { "largest", 9999, 999, "9999999" }, FormatCase { "counter_1000", 5, 1000, "0005000" },
        FormatCase { "counter_1001", 5, 1001, "0005001" },
        FormatCase { "counter_123456", 5, 123456, "0005456" },
        FormatCase { "counter_minus_1", 5, -1, "0005999" },
        FormatCase { "counter_minus_2", 5, -2, "0005998" },
        FormatCase { "counter_minus_1001", 5, -1001, "0005999" },
        FormatCase { "counter_int_max", 5, kMax, "0005647" },
        FormatCase { "counter_int_min", 5, kMin, "0005352" },
        FormatCase { "page_10000", 10000, 1, std::nullopt },
        FormatCase { "page_12345", 12345, 1, std::nullopt },
        FormatCase { "page_minus_1", -1, 1, std::nullopt },
        FormatCase { "page_int_max", kMax, 1, std::nullopt },
        FormatCase { "page_int_min", kMin, 1, std::nullopt }),
    [](const auto& info) { return info.param.name; });

TEST(BookmarkFormat, EveryCounterKeepsItsParityThroughTheFile)
{
    std::vector<std::int32_t> counters = { kMin, kMin + 1, kMax - 1, kMax };
    for (std::int32_t counter = -3000; counter <= 3000; ++counter) {
        counters.push_back(counter);
    }
    for (std::int32_t counter : counters) {
        const auto content = FormatBookmark(9999, counter);
        ASSERT_TRUE(content) << counter;
        ASSERT_EQ(content->size(), 7u) << counter;
        const BookmarkFields read = ParseBookmark(*content);
        EXPECT_EQ(read.PageNo, 9999) << counter;
        EXPECT_GE(read.SwapCount, 0) << counter;
        EXPECT_LE(read.SwapCount, 999) << counter;
        EXPECT_EQ(IsOdd(read.SwapCount), IsOdd(counter)) << counter;
    }
}

// ---- ParseBookmark ---------------------------------------------------------

struct ParseCase {
    const char* name;
    std::string content;
    std::int32_t page;
    std::int32_t swap_count;
};

class BookmarkParse : public ::testing::TestWithParam<ParseCase> { };

TEST_P(BookmarkParse, ReadsEachFieldFromItsOwnBytes)
{
    const BookmarkFields read = ParseBookmark(GetParam().content);
    EXPECT_EQ(read.PageNo, GetParam().page);
    EXPECT_EQ(read.SwapCount, GetParam().swap_count);
}

INSTANTIATE_TEST_SUITE_P(Cases, BookmarkParse,
    ::testing::Values(ParseCase { "saved", "0012003", 12, 3 },
        ParseCase { "hand_written_page", "12\n", 12, 0 },
        ParseCase { "blank_padded_fields", " 12 003", 12, 3 },
        ParseCase { "negative_page_takes_the_first_counter_digit", "-0010003", -1, 0 },
        ParseCase { "empty", "", 0, 0 }, ParseCase { "page_only", "0012", 12, 0 },
        ParseCase { "one_counter_byte", "00120", 12, 0 }, ParseCase { "two_counter_bytes", "001200", 12, 0 },
        ParseCase { "five_digit_page_is_cut", "12345003", 1234, 500 },
        ParseCase { "counter_1000_of_an_older_version", "00121000", 12, 100 },
        ParseCase { "letters_for_page", "abcd123", 0, 123 },
        ParseCase { "signs_and_trailing_bytes", "+7  -5x", 7, -5 },
        ParseCase { "bytes_after_the_counter_ignored", "0012003999\r\n", 12, 3 },
        ParseCase { "every_blank_before_digits", "\t\v\f\r\n\r8", 0, 8 },
        ParseCase { "sign_after_blanks", " \t+5\n-4", 5, -4 },
        ParseCase { "two_signs_are_no_number", "+-12--3", 0, 0 },
        ParseCase { "digits_stop_at_a_blank", "1 2 3 4", 1, 3 }, ParseCase { "sign_only", "   -+  ", 0, 0 },
        ParseCase { "minus_zero", "-000-00", 0, 0 },
        ParseCase { "line_end_inside_the_page", "1\r\n2003", 1, 3 },
        ParseCase { "nul_byte_ends_digits",
            std::string("12\0"
                        "4005",
                7),
            12, 5 }),
    [](const auto& info) { return info.param.name; });

// ---- files -----------------------------------------------------------------

class BookmarkFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "pavo_bookmark_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        file_ = folder_ / "shiori.txt";
    }
    void TearDown() override
    {
        std::error_code error;
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(folder_, error);
    }
    static void Put(const fs::path& file, const std::string& bytes)
    {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string Bytes(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The names in the folder, to show that no temporary file is left.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static mode_t Mode(const fs::path& file)
    {
        struct stat info { };
        EXPECT_EQ(stat(file.c_str(), &info), 0);
        return info.st_mode & 07777;
    }

    fs::path folder_;
    fs::path file_;
};

TEST_F(BookmarkFile, ReadsTheFirstSevenBytes)
{
    Put(file_, "0012003\r\n");
    EXPECT_EQ(ReadBookmarkFile(file_), "0012003");
}

TEST_F(BookmarkFile, ReadsAShorterFileWhole)
{
    Put(file_, "12\n");
    EXPECT_EQ(ReadBookmarkFile(file_), "12\n");
    Put(file_, "");
    EXPECT_EQ(ReadBookmarkFile(file_), "");
}

TEST_F(BookmarkFile, ReadsOnlyTheStartOfAHugeFile)
{
    std::string huge(1 << 20, '7');
    huge.replace(0, 7, "0042001");
    Put(file_, huge);
    EXPECT_EQ(ReadBookmarkFile(file_), "0042001");
}

TEST_F(BookmarkFile, MissingFileOrAFolderOfThatNameIsNotRead)
{
    EXPECT_EQ(ReadBookmarkFile(file_), std::nullopt);
    fs::create_directory(file_);
    EXPECT_EQ(ReadBookmarkFile(file_), std::nullopt);
    EXPECT_EQ(ReadBookmarkFile(folder_ / "no" / "shiori.txt"), std::nullopt);
}

TEST_F(BookmarkFile, WritesExactlyTheContent)
{
    ASSERT_TRUE(WriteBookmarkFile(file_, "0012003"));
    EXPECT_EQ(Bytes(file_), "0012003");
    EXPECT_EQ(ReadBookmarkFile(file_), "0012003");
    EXPECT_THAT(Names(), ElementsAre("shiori.txt"));
}

TEST_F(BookmarkFile, ReplacingKeepsOnlyTheNewContent)
{
    Put(file_, "0001001 and a long tail of older bytes\r\n");
    ASSERT_TRUE(WriteBookmarkFile(file_, "0012003"));
    EXPECT_EQ(Bytes(file_), "0012003");
    ASSERT_TRUE(WriteBookmarkFile(file_, "0002998"));
    EXPECT_EQ(Bytes(file_), "0002998");
    EXPECT_THAT(Names(), ElementsAre("shiori.txt"));
}

TEST_F(BookmarkFile, AFolderThatDoesNotExistFails)
{
    EXPECT_FALSE(WriteBookmarkFile(folder_ / "data" / "shiori.txt", "0012003"));
    EXPECT_FALSE(fs::exists(folder_ / "data"));
    EXPECT_TRUE(Names().empty());
}

TEST_F(BookmarkFile, AFolderNamedLikeTheFileFailsAndStays)
{
    fs::create_directory(file_);
    EXPECT_FALSE(WriteBookmarkFile(file_, "0012003"));
    EXPECT_TRUE(fs::is_directory(file_));
    EXPECT_THAT(Names(), ElementsAre("shiori.txt"));
}

// Writers that fail the way a full disk does: a short count.
std::size_t WritesNothing(const void*, std::size_t, std::size_t, std::FILE*)
{
    return 0;
}

std::size_t WritesHalf(const void* data, std::size_t size, std::size_t count, std::FILE* stream)
{
    return std::fwrite(data, size, count / 2, stream);
}

std::size_t WritesAllButOne(const void* data, std::size_t size, std::size_t count, std::FILE* stream)
{
    return std::fwrite(data, size, count - 1, stream);
}

struct WriterCase {
    const char* name;
    ByteWriter writer;
};

class BookmarkFileFailingWriter : public BookmarkFile, public ::testing::WithParamInterface<WriterCase> { };

TEST_P(BookmarkFileFailingWriter, KeepsTheOldFileAndLeavesNoTemporaryFile)
{
    Put(file_, "0001001");
    EXPECT_FALSE(WriteBookmarkFile(file_, "0012003", GetParam().writer));
    EXPECT_EQ(Bytes(file_), "0001001");
    EXPECT_THAT(Names(), ElementsAre("shiori.txt"));
}

TEST_P(BookmarkFileFailingWriter, MakesNoFileWhenThereWasNone)
{
    EXPECT_FALSE(WriteBookmarkFile(file_, "0012003", GetParam().writer));
    EXPECT_TRUE(Names().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BookmarkFileFailingWriter,
    ::testing::Values(WriterCase { "writes_nothing", &WritesNothing },
        WriterCase { "writes_half", &WritesHalf },
        WriterCase { "writes_all_but_the_last_byte", &WritesAllButOne }),
    [](const auto& info) { return info.param.name; });

// Unmounts a small disk mounted for a test, whatever the test's outcome.
struct SmallDisk {
    explicit SmallDisk(fs::path where)
        : path(std::move(where))
    {
        fs::create_directory(path);
        mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=12k") == 0;
        error = mounted ? 0 : errno;
    }
    ~SmallDisk()
    {
        if (mounted && umount(path.c_str()) != 0) {
            umount2(path.c_str(), MNT_DETACH);
        }
    }
    bool MakeReadOnly()
    {
        return mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=12k") == 0;
    }

    fs::path path;
    bool mounted = false;
    int error = 0;
};

TEST_F(BookmarkFile, AReadOnlyFolderFailsAndKeepsTheOldFile)
{
    Put(file_, "0001001");
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path probe = folder_ / "probe";
    if (std::FILE* stream = std::fopen(probe.c_str(), "wb")) {
        std::fclose(stream);
        fs::remove(probe);
        GTEST_SKIP() << "this process writes into read-only folders anyway (running as root); "
                        "AReadOnlyDiskFailsAndKeepsTheOldFile covers it";
    }
    EXPECT_FALSE(WriteBookmarkFile(file_, "0012003"));
    EXPECT_EQ(Bytes(file_), "0001001");
    EXPECT_THAT(Names(), ElementsAre("shiori.txt"));
}

// A disk mounted read-only refuses even root.
TEST_F(BookmarkFile, AReadOnlyDiskFailsAndKeepsTheOldFile)
{
    SmallDisk disk(folder_ / "disk");
    if (!disk.mounted) {
        GTEST_SKIP() << "cannot mount a small disk here: " << std::strerror(disk.error);
    }
    const fs::path file = disk.path / "shiori.txt";
    Put(file, "0001001");
    if (!disk.MakeReadOnly()) {
        GTEST_SKIP() << "cannot make the small disk read-only: " << std::strerror(errno);
    }
    EXPECT_FALSE(WriteBookmarkFile(file, "0012003"));
    EXPECT_EQ(Bytes(file), "0001001");
}

TEST_F(BookmarkFile, AFullDiskFailsAndKeepsTheOldFile)
{
    SmallDisk disk(folder_ / "disk");
    if (!disk.mounted) {
        GTEST_SKIP() << "cannot mount a small disk here: " << std::strerror(disk.error);
    }
    const fs::path file = disk.path / "shiori.txt";
    Put(file, "0001001");
    {
        // Fill every block that is left.
        std::FILE* filler = std::fopen((disk.path / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::string block(512, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) { }
        std::fputc('x', filler);
        std::fclose(filler);
    }
    EXPECT_FALSE(WriteBookmarkFile(file, "0012003"));
    EXPECT_EQ(Bytes(file), "0001001");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(disk.path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("filler", "shiori.txt"));
}

class BookmarkFileMode : public BookmarkFile, public ::testing::WithParamInterface<mode_t> { };

TEST_P(BookmarkFileMode, TheNewFileKeepsTheOldPermissions)
{
    Put(file_, "0001001");
    ASSERT_EQ(chmod(file_.c_str(), GetParam()), 0);
    ASSERT_TRUE(WriteBookmarkFile(file_, "0012003"));
    EXPECT_EQ(Mode(file_), GetParam());
    EXPECT_EQ(Bytes(file_), "0012003");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BookmarkFileMode, ::testing::Values(0640, 0600, 0644, 0444, 0666, 0755), [](const auto& info) {
        return "mode_0" + std::to_string(info.param / 64) + std::to_string(info.param / 8 % 8)
            + std::to_string(info.param % 8);
    });

class BookmarkFileUmask : public BookmarkFile, public ::testing::WithParamInterface<mode_t> {
protected:
    void SetUp() override
    {
        BookmarkFile::SetUp();
        saved_ = umask(GetParam());
    }
    void TearDown() override
    {
        umask(saved_);
        BookmarkFile::TearDown();
    }
    mode_t saved_ = 0;
};

TEST_P(BookmarkFileUmask, AFirstFileGetsTheUsualPermissions)
{
    ASSERT_TRUE(WriteBookmarkFile(file_, "0012003"));
    EXPECT_EQ(Mode(file_), 0666 & ~GetParam());
    // The process's mask is left as it was.
    EXPECT_EQ(umask(GetParam()), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, BookmarkFileUmask, ::testing::Values(022, 077, 002, 0), [](const auto& info) {
    return "umask_0" + std::to_string(info.param / 64) + std::to_string(info.param / 8 % 8)
        + std::to_string(info.param % 8);
});

} // namespace
} // namespace pavo
