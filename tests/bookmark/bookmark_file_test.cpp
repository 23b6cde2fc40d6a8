#include "bookmark/bookmark_file.h"
#include "scenario/page_counters.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    // Empty when the page does not fit its four digits and there is no text to write.
    std::optional<std::string> content;
};

class BookmarkFormat : public ::testing::TestWithParam<FormatCase> { };

TEST_P(BookmarkFormat, WritesFourDigitsOfPageAndThreeOfCounter)
{
    EXPECT_EQ(FormatBookmark(GetParam().page, GetParam().swap_count), GetParam().content);
}

constexpr std::int32_t kMax = 2147483647;
// Written as a subtraction because 2147483648 without its sign does not fit in an int.
constexpr std::int32_t kMin = -2147483647 - 1;

// The counter is cut to its remainder by 1000, and a negative remainder is raised by 1000: -1001
// leaves -1 and becomes 999, and the smallest int leaves -648 and becomes 352. A page is never
// cut: 10000 and -1 are refused, since another page number would open the wrong page.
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
    // The loop covers remainders of both signs several times over. The ends of the int range are
    // added by hand, as that is where a careless negation would overflow.
    std::vector<std::int32_t> counters = { kMin, kMin + 1, kMax - 1, kMax };
    for (std::int32_t counter = -3000; counter <= 3000; ++counter) {
        counters.push_back(counter);
    }
    for (std::int32_t counter : counters) {
        const auto content = FormatBookmark(9999, counter);
        // Must be an ASSERT: the next lines dereference the optional.
        ASSERT_TRUE(content) << counter;
        ASSERT_EQ(content->size(), 7u) << counter;
        const BookmarkFields read = ParseBookmark(*content);
        EXPECT_EQ(read.PageNo, 9999) << counter;
        EXPECT_GE(read.SwapCount, 0) << counter;
        EXPECT_LE(read.SwapCount, 999) << counter;
        // Parity is what has to survive, as it decides which pane shows the page. Taking the
        // remainder by an even number and adding 1000 both keep it.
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

// Bytes 0 to 3 are the page and bytes 4 to 6 the counter, whatever they hold. In each field blanks
// are skipped, one sign is allowed, and digits count up to the first other byte. A field without
// digits is 0.
TEST_P(BookmarkParse, ReadsEachFieldFromItsOwnBytes)
{
    const BookmarkFields read = ParseBookmark(GetParam().content);
    EXPECT_EQ(read.PageNo, GetParam().page);
    EXPECT_EQ(read.SwapCount, GetParam().swap_count);
}

// "-0010003" splits into "-001" and "000", giving -1 and 0. "12345003" splits into "1234" and
// "500". "1\r\n2003" gives page 1, because the 2 stands after the line end but still within the
// page's bytes. In the last case the literal is split so that "\0" does not take the digits after
// it into an octal escape, and the length 7 keeps the string from ending at the NUL.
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
        // mkdtemp writes the final name over the X's in the string, so it needs a buffer it may
        // change. It makes the folder with mode 0700, which is why tests that act as another user
        // first open it up.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        file_ = folder_ / "shiori.txt";
    }
    void TearDown() override
    {
        std::error_code error;
        // A test may have made the folder read-only, and then a user other than root could not
        // delete what is in it. The error_code overloads keep a failed cleanup from throwing.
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
        // A directory iterator gives names in no set order, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
    // sticky bits.
    static mode_t Mode(const fs::path& file) { return Stat(file).st_mode & 07777; }
    static ino_t Inode(const fs::path& file) { return Stat(file).st_ino; }
    // Follows links. If the file is missing the test is marked failed and the caller gets zeros.
    static struct stat Stat(const fs::path& file)
    {
        struct stat info { };
        EXPECT_EQ(stat(file.c_str(), &info), 0);
        return info;
    }
    // For AsUser: the folder lets the user make files, or does not.
    void MakeFolderWritableForTheUser() { ASSERT_EQ(chmod(folder_.c_str(), 0777), 0); }
    // Files can still be reached and opened through the folder, but none can be created, renamed
    // or removed in it.
    void MakeFolderReadOnlyForTheUser() { ASSERT_EQ(chmod(folder_.c_str(), 0555), 0); }

    // Runs `body` with a user's permissions: here, or, when this process is
    // root (whom permissions do not stop), in a child process that becomes
    // the user nobody with the extra `groups`. Nothing when that fails.
    static std::optional<bool> AsUser(const std::function<bool()>& body, std::vector<gid_t> groups = {})
    {
        if (geteuid() != 0) {
            return body();
        }
        const pid_t child = fork();
        if (child < 0) {
            return std::nullopt;
        }
        if (child == 0) {
            // setgroups replaces the whole list, so the extra groups of root are dropped along
            // with it.
            groups.insert(groups.begin(), kNobodyGroup);
            // setuid must come last: once the process is no longer root it may not change its
            // groups.
            if (setgroups(groups.size(), groups.data()) != 0 || setgid(kNobodyGroup) != 0
                || setuid(kNobody) != 0) {
                // Status 2 is kept for a failed change of user, while 0 and 1 carry the result of
                // the body.
                _exit(2);
            }
            // _exit leaves without running exit handlers or flushing output buffers copied from
            // the parent. What the body changes in memory is lost with the child, so its result
            // has to travel in the return value.
            _exit(body() ? 0 : 1);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2) {
            // An empty result equals neither true nor false, so a test that compares with either
            // one fails instead of passing by accident.
            return std::nullopt;
        }
        return WEXITSTATUS(status) == 0;
    }
    static constexpr uid_t kNobody = 65534;
    static constexpr gid_t kNobodyGroup = 65534;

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
    // An empty file gives an empty string, which is different from the nullopt of a file that
    // cannot be read.
    Put(file_, "");
    EXPECT_EQ(ReadBookmarkFile(file_), "");
}

TEST_F(BookmarkFile, ReadsOnlyTheStartOfAHugeFile)
{
    // One mebibyte of sevens, so that a read past the seventh byte would show up in the result.
    std::string huge(1 << 20, '7');
    huge.replace(0, 7, "0042001");
    Put(file_, huge);
    EXPECT_EQ(ReadBookmarkFile(file_), "0042001");
}

TEST_F(BookmarkFile, MissingFileOrAFolderOfThatNameIsNotRead)
{
    EXPECT_EQ(ReadBookmarkFile(file_), std::nullopt);
    // On Linux a folder can be opened for reading and fails at the read itself, so that error must
    // not be taken for an empty file.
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
    // The old content is longer than seven bytes, so writing over it without cutting the tail
    // would be seen.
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
    // The save does not make the missing folder on the way.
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

// Gives seven single bytes as 3 and reports 3, so the caller can notice the failure only by
// comparing the count.
std::size_t WritesHalf(const void* data, std::size_t size, std::size_t count, std::FILE* stream)
{
    return std::fwrite(data, size, count / 2, stream);
}

// `count` must be at least 1, because it is unsigned and 0 would wrap to a huge number.
std::size_t WritesAllButOne(const void* data, std::size_t size, std::size_t count, std::FILE* stream)
{
    return std::fwrite(data, size, count - 1, stream);
}

struct WriterCase {
    const char* name;
    ByteWriter writer;
};

// Takes WithParamInterface rather than TestWithParam, because BookmarkFile already derives from
// ::testing::Test and a second such base would be ambiguous.
class BookmarkFileFailingWriter : public BookmarkFile, public ::testing::WithParamInterface<WriterCase> { };

TEST_P(BookmarkFileFailingWriter, KeepsTheOldFileAndLeavesNoTemporaryFile)
{
    Put(file_, "0001001");
    EXPECT_FALSE(WriteBookmarkFile(file_, "0012003", GetParam().writer));
    // The new content must not reach the bookmark until it has been written in full.
    EXPECT_EQ(Bytes(file_), "0001001");
    EXPECT_THAT(Names(), ElementsAre("shiori.txt"));
}

TEST_P(BookmarkFileFailingWriter, MakesNoFileWhenThereWasNone)
{
    EXPECT_FALSE(WriteBookmarkFile(file_, "0012003", GetParam().writer));
    // Without an old file even an empty bookmark would be wrong, since a later read would take it
    // for a bookmark.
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
        // Mounting needs privileges that a test run may lack, so a failure is recorded for the
        // skip message instead of failing the test. A limit of 12k is quick to fill.
        mounted = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=12k") == 0;
        // errno is read at once, before another call can change it.
        error = mounted ? 0 : errno;
    }
    ~SmallDisk()
    {
        // A plain umount fails while something on the disk is still in use. MNT_DETACH then takes
        // it out of the tree anyway, so that the fixture's TearDown, which runs after this
        // destructor, can remove the folder.
        if (mounted && umount(path.c_str()) != 0) {
            umount2(path.c_str(), MNT_DETACH);
        }
    }
    bool MakeReadOnly()
    {
        // MS_REMOUNT changes the disk already mounted at the path, so its files stay. On false,
        // errno tells the caller why.
        return mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, "size=12k") == 0;
    }

    fs::path path;
    bool mounted = false;
    int error = 0;
};

TEST_F(BookmarkFile, AReadOnlyFolderTakesNoFirstBookmark)
{
    MakeFolderReadOnlyForTheUser();
    // Compares with false, so a failed change of user, which gives an empty result, does not pass
    // for a refused write.
    EXPECT_EQ(AsUser([&] { return WriteBookmarkFile(file_, "0012003"); }), false);
    EXPECT_TRUE(Names().empty());
}

// The folder takes no temporary file, but the bookmark itself may be written:
// its seven bytes go into it in place, synced, and failures still count.
TEST_F(BookmarkFile, AReadOnlyFolderGetsTheBookmarkWrittenInPlace)
{
    Put(file_, "0001001 and an older tail");
    // The file may belong to root, so the user nobody needs the write permission given to others.
    ASSERT_EQ(chmod(file_.c_str(), 0666), 0);
    const ino_t inode = Inode(file_);
    MakeFolderReadOnlyForTheUser();
    EXPECT_EQ(AsUser([&] { return WriteBookmarkFile(file_, "0012003"); }), true);
    EXPECT_EQ(Bytes(file_), "0012003");
    // The same inode number shows that the file itself was written. A rename would have put a new
    // file in its place.
    EXPECT_EQ(Inode(file_), inode);
    EXPECT_EQ(Mode(file_), 0666u);
    EXPECT_THAT(Names(), ElementsAre("shiori.txt"));

    // Checks the result and the names but not the bytes: this write goes straight into the
    // bookmark, so the old content is not promised to survive a failure.
    EXPECT_EQ(AsUser([&] { return WriteBookmarkFile(file_, "0002998", &WritesHalf); }), false);
    EXPECT_THAT(Names(), ElementsAre("shiori.txt"));
}

TEST_F(BookmarkFile, AReadOnlyBookmarkIsKept)
{
    Put(file_, "0001001");
    ASSERT_EQ(chmod(file_.c_str(), 0444), 0);
    // In a writable folder a rename could replace even a file that its user may not write, because
    // it needs rights on the folder alone. The test demands that the file's own read-only mode is
    // respected.
    MakeFolderWritableForTheUser();
    EXPECT_EQ(AsUser([&] { return WriteBookmarkFile(file_, "0012003"); }), false);
    EXPECT_EQ(Bytes(file_), "0001001");
    EXPECT_EQ(Mode(file_), 0444u);
    EXPECT_THAT(Names(), ElementsAre("shiori.txt"));
    // Also where the folder takes no new file.
    MakeFolderReadOnlyForTheUser();
    EXPECT_EQ(AsUser([&] { return WriteBookmarkFile(file_, "0012003"); }), false);
    EXPECT_EQ(Bytes(file_), "0001001");
}

// A disk mounted read-only refuses even root.
TEST_F(BookmarkFile, AReadOnlyDiskFailsAndKeepsTheOldFile)
{
    SmallDisk disk(folder_ / "disk");
    if (!disk.mounted) {
        GTEST_SKIP() << "cannot mount a small disk here: " << std::strerror(disk.error);
    }
    const fs::path file = disk.path / "shiori.txt";
    // Has to happen before the disk is made read-only.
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
        // Without a buffer each fwrite goes to the disk at once, so the loop sees a short count as
        // soon as the space runs out.
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::string block(512, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) { }
        // Tries a single byte in case the last block failed with less than 512 bytes of room left.
        std::fputc('x', filler);
        std::fclose(filler);
    }
    EXPECT_FALSE(WriteBookmarkFile(file, "0012003"));
    EXPECT_EQ(Bytes(file), "0001001");
    // The filler must be the one other name here: a temporary file left on a full disk would go on
    // taking space.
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
    // chmod is not subject to the umask, so the old file has exactly this mode. A new file merely
    // created with 0666 or 0620 under a umask of 022 would end up as 0644 or 0600, so the mode has
    // to be set on it.
    ASSERT_EQ(chmod(file_.c_str(), GetParam()), 0);
    ASSERT_TRUE(WriteBookmarkFile(file_, "0012003"));
    EXPECT_EQ(Mode(file_), GetParam());
    EXPECT_EQ(Bytes(file_), "0012003");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BookmarkFileMode, ::testing::Values(0640, 0600, 0644, 0666, 0755, 0620), [](const auto& info) {
        // Spells the mode in octal: 0640 is 416, and 416 / 64 is 6, 416 / 8 % 8 is 4 and 416 % 8
        // is 0, which gives mode_0640.
        return "mode_0" + std::to_string(info.param / 64) + std::to_string(info.param / 8 % 8)
            + std::to_string(info.param % 8);
    });

class BookmarkFileUmask : public BookmarkFile, public ::testing::WithParamInterface<mode_t> {
protected:
    void SetUp() override
    {
        BookmarkFile::SetUp();
        // The umask belongs to the whole process, so the old one is kept and put back in TearDown.
        // Otherwise it would leak into the tests that run later.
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
    // With no old file to copy from, the mode is that of a normally created file: a umask of 022
    // gives 0644 and 077 gives 0600.
    EXPECT_EQ(Mode(file_), 0666 & ~GetParam());
    // The process's mask is left as it was.
    EXPECT_EQ(umask(GetParam()), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, BookmarkFileUmask, ::testing::Values(022, 077, 002, 0), [](const auto& info) {
    return "umask_0" + std::to_string(info.param / 64) + std::to_string(info.param / 8 % 8)
        + std::to_string(info.param % 8);
});

// ---- owner and group --------------------------------------------------------

TEST_F(BookmarkFile, RootKeepsTheOwnerAndGroupOfTheBookmark)
{
    // The test gives the file to another user, which an ordinary process is not permitted to do.
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    Put(file_, "0001001");
    ASSERT_EQ(chown(file_.c_str(), kNobody, kNobodyGroup), 0);
    ASSERT_EQ(chmod(file_.c_str(), 0640), 0);
    ASSERT_TRUE(WriteBookmarkFile(file_, "0012003"));
    EXPECT_EQ(Bytes(file_), "0012003");
    // A save by root that replaced the file without restoring its owner would leave it belonging
    // to root, and with mode 0640 its user could no longer write it.
    EXPECT_EQ(Stat(file_).st_uid, kNobody);
    EXPECT_EQ(Stat(file_).st_gid, kNobodyGroup);
    EXPECT_EQ(Mode(file_), 0640u);
}

// A user may not give the new file to another owner, but keeps its group
// when it is one of theirs.
TEST_F(BookmarkFile, AUserKeepsTheGroupOfTheBookmark)
{
    constexpr gid_t kExtraGroup = 4242;
    gid_t group = kExtraGroup;
    std::vector<gid_t> extra_groups { kExtraGroup };
    // Root can use a made-up group id and hand it to the child through AsUser. Another user can
    // give a file only to a group they belong to, so one has to be found.
    if (geteuid() != 0) {
        // Called with 0, getgroups returns the number of groups, and the second call fills the
        // list. An error gives -1, which max turns into an empty list.
        std::vector<gid_t> mine(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
        mine.resize(
            static_cast<std::size_t>(std::max(getgroups(static_cast<int>(mine.size()), mine.data()), 0)));
        // Must differ from the current group, which a new file would normally get by itself and
        // which would prove nothing.
        const auto other = std::find_if(mine.begin(), mine.end(), [](gid_t g) { return g != getegid(); });
        if (other == mine.end()) {
            GTEST_SKIP() << "this user has no second group";
        }
        group = *other;
    }
    Put(file_, "0001001");
    // An owner of -1 tells chown to leave the owner as it is.
    ASSERT_EQ(chown(file_.c_str(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(chmod(file_.c_str(), 0666), 0);
    MakeFolderWritableForTheUser();
    EXPECT_EQ(AsUser([&] { return WriteBookmarkFile(file_, "0012003"); }, extra_groups), true);
    EXPECT_EQ(Bytes(file_), "0012003");
    EXPECT_EQ(Stat(file_).st_gid, group);
    EXPECT_EQ(Mode(file_), 0666u);
    EXPECT_THAT(Names(), ElementsAre("shiori.txt"));
}

// ---- symbolic links ----------------------------------------------------------

struct LinkCase {
    const char* name;
    // Makes shiori.txt in `folder` a link; returns the file it leads to.
    std::function<fs::path(const fs::path& folder)> make;
};

// gtest finds this by argument lookup and prints the case by its name instead of dumping the bytes
// of the struct.
void PrintTo(const LinkCase& link, std::ostream* out)
{
    *out << link.name;
}

class BookmarkFileLink : public BookmarkFile, public ::testing::WithParamInterface<LinkCase> { };

// The link stays a link; the file it leads to is replaced in its own folder,
// which is left with no temporary file.
TEST_P(BookmarkFileLink, ReplacesTheFileTheLinkLeadsTo)
{
    const fs::path target = GetParam().make(folder_);
    // Keeps the text stored in the link, so that the check below also catches a relative link
    // rewritten as an absolute one.
    const fs::path link = fs::read_symlink(file_);
    ASSERT_TRUE(WriteBookmarkFile(file_, "0012003"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file_)));
    EXPECT_EQ(fs::read_symlink(file_), link);
    EXPECT_EQ(Bytes(target), "0012003");
    EXPECT_EQ(Bytes(file_), "0012003");
    std::vector<std::string> beside_target;
    for (const auto& entry : fs::directory_iterator(target.parent_path())) {
        beside_target.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(beside_target, ::testing::Contains(target.filename().string()));
    // Temporary files are named after the target with a dot and more behind it, so this looks for
    // "mine.txt." and the like beside the target.
    for (const std::string& name : beside_target) {
        EXPECT_EQ(name.find(target.filename().string() + "."), std::string::npos) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BookmarkFileLink,
    ::testing::Values(LinkCase { "relative",
                          [](const fs::path& folder) {
                              fs::create_directory(folder / "saves");
                              std::ofstream(folder / "saves" / "mine.txt") << "0001001";
                              fs::create_symlink("saves/mine.txt", folder / "shiori.txt");
                              return folder / "saves" / "mine.txt";
                          } },
        LinkCase { "absolute_to_another_folder",
            [](const fs::path& folder) {
                // Although absolute, this link stays below the bookmark's own folder, which is
                // what separates it from the refused links further down.
                fs::create_directories(folder / "elsewhere" / "deep");
                std::ofstream(folder / "elsewhere" / "deep" / "b.txt") << "0001001";
                fs::create_symlink(folder / "elsewhere" / "deep" / "b.txt", folder / "shiori.txt");
                return folder / "elsewhere" / "deep" / "b.txt";
            } },
        LinkCase { "chain_of_links",
            [](const fs::path& folder) {
                fs::create_directory(folder / "saves");
                std::ofstream(folder / "saves" / "last.txt") << "0001001";
                // A link's text is resolved from the folder that holds the link, so "last.txt"
                // here means saves/last.txt.
                fs::create_symlink("last.txt", folder / "saves" / "middle.txt");
                fs::create_symlink("saves/middle.txt", folder / "shiori.txt");
                return folder / "saves" / "last.txt";
            } },
        LinkCase { "to_a_file_not_made_yet",
            [](const fs::path& folder) {
                fs::create_directory(folder / "saves");
                // The link leads to nothing yet. The write must create new.txt in saves and not
                // replace the link with a file.
                fs::create_symlink("saves/new.txt", folder / "shiori.txt");
                return folder / "saves" / "new.txt";
            } }),
    [](const auto& info) { return info.param.name; });

// A link that leads out of the bookmark's folder is refused, and nothing is
// written anywhere: not the file it leads to, not a temporary file beside it.
struct OutwardLinkCase {
    const char* name;
    // Makes data/shiori.txt a link leading into `home`, beside `data`.
    std::function<void(const fs::path& data, const fs::path& home)> make;
};

class BookmarkFileOutwardLink : public BookmarkFile,
                                public ::testing::WithParamInterface<OutwardLinkCase> { };

TEST_P(BookmarkFileOutwardLink, IsRefusedAndNothingIsWritten)
{
    const fs::path data = folder_ / "data";
    const fs::path home = folder_ / "home";
    fs::create_directories(data);
    fs::create_directories(home);
    // Stands in for a file outside the bookmark's folder that a save has no business touching.
    Put(home / ".bashrc", "echo hello\n");
    GetParam().make(data, home);
    const fs::path bookmark = data / "shiori.txt";
    EXPECT_FALSE(WriteBookmarkFile(bookmark, "0012003"));
    EXPECT_EQ(Bytes(home / ".bashrc"), "echo hello\n");
    std::vector<std::string> in_home;
    for (const auto& entry : fs::directory_iterator(home)) {
        in_home.push_back(entry.path().filename().string());
    }
    // The exact list rules out a temporary file and, in the case of a target that does not exist
    // yet, a newly made new.txt.
    EXPECT_THAT(in_home, ElementsAre(".bashrc"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(bookmark)));
}

INSTANTIATE_TEST_SUITE_P(Cases, BookmarkFileOutwardLink,
    ::testing::Values(OutwardLinkCase { "relative_up",
                          [](const fs::path& data, const fs::path&) {
                              fs::create_symlink("../home/.bashrc", data / "shiori.txt");
                          } },
        OutwardLinkCase { "absolute",
            [](const fs::path& data, const fs::path& home) {
                fs::create_symlink(home / ".bashrc", data / "shiori.txt");
            } },
        OutwardLinkCase { "chain_that_leaves_at_its_last_link",
            [](const fs::path& data, const fs::path&) {
                // The first link stays inside data and the second one leaves it, so judging the
                // first step alone would let this through.
                fs::create_symlink("../home/.bashrc", data / "saved.txt");
                fs::create_symlink("saved.txt", data / "shiori.txt");
            } },
        OutwardLinkCase { "through_a_linked_folder",
            [](const fs::path& data, const fs::path& home) {
                // The text "saves/.bashrc" looks as if it stayed inside data. Only resolving the
                // folder on the way shows that it ends in home.
                fs::create_directory_symlink(home, data / "saves");
                fs::create_symlink("saves/.bashrc", data / "shiori.txt");
            } },
        OutwardLinkCase { "to_a_file_not_made_yet",
            [](const fs::path& data, const fs::path&) {
                fs::create_symlink("../home/new.txt", data / "shiori.txt");
            } }),
    [](const auto& info) { return info.param.name; });

// Another process swaps the linked folder data/sub with a link to a folder
// outside (renameat2 RENAME_EXCHANGE) as fast as it can while the reader
// saves: every save writes inside data/ or fails, never outside.
TEST_F(BookmarkFile, AFolderSwappedForAnOutwardLinkDuringSavesIsNeverWrittenThrough)
{
    const fs::path data = folder_ / "data";
    const fs::path outside = folder_ / "outside";
    fs::create_directories(data / "sub");
    fs::create_directories(outside);
    Put(outside / "mark.txt", "precious");
    fs::create_directory_symlink(outside, data / "evil");
    fs::create_symlink("sub/mark.txt", data / "shiori.txt");
    const pid_t swapper = fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        for (;;) {
            renameat2(AT_FDCWD, (data / "sub").c_str(), AT_FDCWD, (data / "evil").c_str(), RENAME_EXCHANGE);
        }
    }
    // 500 saves, and on until one has found the folder in place (on a busy
    // machine the swaps may win many in a row).
    int saved = 0;
    for (int i = 0; i < 500 || (saved == 0 && i < 50000); ++i) {
        saved += WriteBookmarkFile(data / "shiori.txt", "0012003") ? 1 : 0;
    }
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    EXPECT_EQ(Bytes(outside / "mark.txt"), "precious");
    std::vector<std::string> in_outside;
    for (const auto& entry : fs::directory_iterator(outside)) {
        in_outside.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(in_outside, ElementsAre("mark.txt"));
    EXPECT_GT(saved, 0);
}

TEST_F(BookmarkFile, ALinkThatLeadsInACircleFails)
{
    // The link names itself, so following it never reaches a file and the write has to give up.
    fs::create_symlink("shiori.txt", file_);
    EXPECT_FALSE(WriteBookmarkFile(file_, "0012003"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file_)));
    EXPECT_THAT(Names(), ElementsAre("shiori.txt"));
}

// ---- two saves at once -----------------------------------------------------

// Another save starts while one is between writing its temporary file and
// the rename: in a second process, and in this one. Both succeed; the later
// rename wins.
pid_t (*start_other_save)() = nullptr;
// Kept outside the writer because the writers here are plain functions with fixed parameters. They
// have no other way to receive the path or hand back a result.
bool other_save_succeeded = false;
fs::path other_save_file;

std::size_t WritesWhileAnotherSaves(const void* data, std::size_t size, std::size_t count, std::FILE* stream)
{
    // Cleared so that the success of an earlier round cannot stand in for this one.
    other_save_succeeded = false;
    if (start_other_save == nullptr) {
        // Passes no writer, so the inner save does not come back into this function.
        other_save_succeeded = WriteBookmarkFile(other_save_file, "0002002");
    } else {
        const pid_t child = start_other_save();
        int status = 0;
        other_save_succeeded = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)
            && WEXITSTATUS(status) == 0;
    }
    // The other save has finished by now, its rename included. The outer save renames after this,
    // so its content is the one that stays.
    return std::fwrite(data, size, count, stream);
}

pid_t SaveInAnotherProcess()
{
    const pid_t child = fork();
    if (child == 0) {
        // The result leaves the child as an exit status, since its copy of other_save_succeeded is
        // not shared with the parent.
        _exit(WriteBookmarkFile(other_save_file, "0002002") ? 0 : 1);
    }
    return child;
}

TEST_F(BookmarkFile, TwoSavesAtOnceBothSucceed)
{
    other_save_file = file_;
    // A null pointer asks for the inner save in this process. The cast gives both entries one
    // type, which the braced list needs.
    for (auto start : { &SaveInAnotherProcess, static_cast<pid_t (*)()>(nullptr) }) {
        Put(file_, "0001001");
        start_other_save = start;
        EXPECT_TRUE(WriteBookmarkFile(file_, "0012003", &WritesWhileAnotherSaves));
        EXPECT_TRUE(other_save_succeeded) << (start ? "another process" : "this process");
        // The outer content wins in both rounds, and the inner save must not have removed the
        // outer one's temporary file, or that rename would have failed.
        EXPECT_EQ(Bytes(file_), "0012003");
        EXPECT_THAT(Names(), ElementsAre("shiori.txt"));
    }
}

} // namespace
} // namespace pavo
