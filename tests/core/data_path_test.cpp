#include "core/cp932.h"
#include "core/data_path.h"
#include "core/program_errors.h"
#include "core/story_files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pavo {
namespace {

namespace fs = std::filesystem;

class DataPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folder. It
        // is emptied first in case an earlier run left files there.
        base_ = fs::temp_directory_path() / ("pavo_data_path_" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_);
    }
    void TearDown() override { fs::remove_all(base_); }
    // The path must be relative: joining base_ with an absolute one would drop base_ and write
    // outside the folder that TearDown removes.
    void Touch(const fs::path& relative)
    {
        fs::create_directories((base_ / relative).parent_path());
        std::ofstream(base_ / relative) << "x";
    }
    fs::path Resolve(std::string_view line) { return ResolveDataPath(line, base_); }

    fs::path base_;
};

TEST_F(DataPath, ListedFoldersAreReadOnceForManyNames)
{
    Touch("data/Haru.jpg");
    ListedFolders listed;
    const DataPathLookup first = LookUpDataPath("haru.jpg", base_, TextEncoding::Cp932, &listed);
    EXPECT_TRUE(first.found);
    EXPECT_TRUE(first.ignoring_case);
    EXPECT_EQ(first.path, base_ / "data/Haru.jpg");
    EXPECT_FALSE(LookUpDataPath("natsu.jpg", base_, TextEncoding::Cp932, &listed).found);
    // A file made after the folder was listed is found as written, but not
    // in another case: the listing is not read again.
    Touch("data/Natsu.jpg");
    Touch("data/aki.jpg");
    EXPECT_TRUE(LookUpDataPath("aki.jpg", base_, TextEncoding::Cp932, &listed).found);
    EXPECT_FALSE(LookUpDataPath("natsu.jpg", base_, TextEncoding::Cp932, &listed).found);
    // Without the shared listing the folder is read afresh, and Natsu.jpg is found.
    EXPECT_TRUE(LookUpDataPath("natsu.jpg", base_).found);
    EXPECT_EQ(listed.Names(base_ / "data"), std::vector<std::string> { "Haru.jpg" });
}

TEST_F(DataPath, BackslashesAndSlashesSeparateFolders)
{
    Touch("data/bg/a.jpg");
    EXPECT_EQ(Resolve("bg\\a.jpg"), base_ / "data/bg/a.jpg");
    EXPECT_EQ(Resolve("bg/a.jpg"), base_ / "data/bg/a.jpg");
}

TEST_F(DataPath, NamesFromWindowsIgnoreCaseInEveryFolder)
{
    // The data folder's own name is matched ignoring case too.
    Touch("DATA/Bg/Yuki.JPG");
    EXPECT_EQ(Resolve("bg\\yuki.jpg"), base_ / "DATA/Bg/Yuki.JPG");
    EXPECT_EQ(Resolve("BG\\YUKI.jpg"), base_ / "DATA/Bg/Yuki.JPG");
}

TEST_F(DataPath, TheExactNameWinsOverOtherCases)
{
    Touch("data/a.jpg");
    Touch("data/A.jpg");
    EXPECT_EQ(Resolve("A.jpg"), base_ / "data/A.jpg");
    EXPECT_EQ(Resolve("a.jpg"), base_ / "data/a.jpg");
}

TEST_F(DataPath, ShiftJisNamesMatchUtf8FilesFirstThenRawBytes)
{
    // "表.jpg": its second byte is 0x5C, which must not split the name.
    const std::string line = "\x95\x5c.jpg";
    // Here only the UTF-8 name exists; further down only the raw bytes do, so each way is proved
    // on its own.
    Touch(fs::path("data") / Cp932ToUtf8(line));
    EXPECT_EQ(Resolve(line), base_ / "data" / "表.jpg");
    fs::remove(base_ / "data" / "表.jpg");
    Touch(fs::path("data") / line);
    EXPECT_EQ(Resolve(line), base_ / "data" / line);
}

TEST_F(DataPath, MissingFilesKeepTheFoundFoldersAndTheNameAsWritten)
{
    Touch("Data/x");
    // The part that exists keeps its spelling on disk (Data), and what is missing below it is
    // added as the line has it.
    EXPECT_EQ(Resolve("Missing.jpg"), base_ / "Data/Missing.jpg");
    EXPECT_EQ(Resolve("sub\\Missing.jpg"), base_ / "Data/sub/Missing.jpg");
}

TEST_F(DataPath, AnEmptyLineNamesTheFolderAndNothingIsTrimmed)
{
    Touch("data/a.jpg");
    EXPECT_EQ(Resolve(""), base_ / "data");
    // data/a.jpg exists, yet with a space before or after it the name is that of another, missing
    // file.
    EXPECT_EQ(Resolve("a.jpg "), base_ / "data/a.jpg ");
    EXPECT_EQ(Resolve(" a.jpg"), base_ / "data/ a.jpg");
}

// A name ending in a separator names a folder: the resolved path keeps the
// separator, so a file of that name never opens through it.
struct TrailingSeparatorCase {
    const char* name;
    std::string line;
    const char* resolved; // below base_
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one DataPath derives from.
class DataPathTrailingSeparator : public DataPath,
                                  public ::testing::WithParamInterface<TrailingSeparatorCase> { };

// Every line but the one with blue.jpg names an existing file once its final separators are taken
// off, so losing them would let the file open and fail the case.
TEST_P(DataPathTrailingSeparator, NamesAFolderAndNeverOpensAFile)
{
    Touch("data/red.jpg");
    Touch("data/bg/a.jpg");
    Touch(fs::path("data") / Cp932ToUtf8("\x95\x5c.jpg"));
    const fs::path path = Resolve(GetParam().line);
    // Paths compare element by element, and a final separator counts as an empty last element, so
    // this fails if the separator is gone.
    EXPECT_EQ(path, base_ / GetParam().resolved);
    EXPECT_FALSE(std::ifstream(path).is_open());
    EXPECT_FALSE(fs::is_regular_file(path));
    EXPECT_THROW(ReadFileBytes(path, ShownDataName(GetParam().line)), FileOpenError);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataPathTrailingSeparator,
    ::testing::Values(TrailingSeparatorCase { "backslash", "red.jpg\\", "data/red.jpg/" },
        TrailingSeparatorCase { "slash", "red.jpg/", "data/red.jpg/" },
        TrailingSeparatorCase { "two_separators", "red.jpg\\\\", "data/red.jpg/" },
        TrailingSeparatorCase { "other_case", "RED.JPG\\", "data/red.jpg/" },
        TrailingSeparatorCase { "in_a_folder", "bg\\a.jpg/", "data/bg/a.jpg/" },
        TrailingSeparatorCase { "missing", "blue.jpg\\", "data/blue.jpg/" },
        TrailingSeparatorCase { "shift_jis_name", "\x95\x5c.jpg\\", "data/表.jpg/" }),
    [](const auto& info) { return info.param.name; });

TEST_F(DataPath, AFolderNameEndingInASeparatorStillNamesTheFolder)
{
    Touch("data/bg/a.jpg");
    EXPECT_TRUE(fs::is_directory(Resolve("bg\\")));
    EXPECT_EQ(Resolve("BG/"), base_ / "data/bg/");
    // "data\" alone, and a line of separators only, stay the data folder.
    EXPECT_EQ(Resolve("\\"), base_ / "data");
}

TEST(ShownDataName, IsTheWindowsNameInUtf8)
{
    EXPECT_EQ(ShownDataName("\x8a\xbf.jpg"), "data\\漢.jpg");
    EXPECT_EQ(ShownDataName(""), "data\\");
}

// A scenario line of megabytes is no name the system can open, and messages
// carry its first mebibyte and its length.
TEST_F(DataPath, ANameLongerThanAnyPathIsNeitherLookedUpNorCopiedWhole)
{
    Touch("data/a.jpg");
    const std::string line = std::string(5'000'000, 'x') + ".jpg";
    const fs::path resolved = Resolve(line);
    EXPECT_EQ(resolved.parent_path(), base_ / "data");
    EXPECT_LE(resolved.filename().native().size(), 4097u);
    EXPECT_THROW(ReadWholeFile(resolved, "x"), FileOpenError);

    const std::string shown = ShownDataName(line);
    // The sum is 5 + 1,048,576 + 19 = 1,048,600 bytes. The length told is that of the whole line,
    // 5,000,000 + 4.
    EXPECT_EQ(
        shown.size(), std::string("data\\").size() + (1u << 20) + std::string("… (5000004 bytes)").size());
    EXPECT_TRUE(shown.ends_with("… (5000004 bytes)"));
}

TEST_F(DataPath, ANameComponentLongerThanAnyFileNameIsMissing)
{
    // Common Linux file systems refuse names above 255 bytes. The refusal has to count as a
    // missing folder and not stop the lookup, so both parts are kept as written.
    const fs::path resolved = Resolve(std::string(300, 'y') + "\\a.jpg");
    EXPECT_EQ(resolved, base_ / "data" / std::string(300, 'y') / "a.jpg");
}

TEST(ShownDataName, AUtf8ScenariosNameIsShownAsItIs)
{
    EXPECT_EQ(ShownDataName("漢.jpg", TextEncoding::Utf8), "data\\漢.jpg");
    // Read as CP932 the same bytes are other characters.
    EXPECT_NE(ShownDataName("漢.jpg", TextEncoding::Cp932), "data\\漢.jpg");
    // 0xFF never occurs in UTF-8, so it is shown as U+FFFD and the rest of the name stays.
    EXPECT_EQ(ShownDataName("a\xFF.jpg", TextEncoding::Utf8), "data\\a\uFFFD.jpg");
}

// "あい" in UTF-8 (E3 81 82 E3 81 84) is also three valid CP932 characters:
// a UTF-8 scenario's name must find its own file, not the one its bytes name
// in CP932.
TEST_F(DataPath, AUtf8ScenariosNameIsLookedUpAsItIs)
{
    const std::string line = "あい.wav";
    const std::string as_cp932 = Cp932ToUtf8(line);
    // Unless the two names differ and the conversion is whole, the lookups below would prove
    // nothing about the encoding.
    ASSERT_NE(as_cp932, line);
    ASSERT_EQ(as_cp932.find("\uFFFD"), std::string::npos);
    Touch(fs::path("data") / line);
    Touch(fs::path("data") / as_cp932);
    EXPECT_EQ(ResolveDataPath(line, base_, TextEncoding::Utf8), base_ / "data" / line);
    EXPECT_EQ(ResolveDataPath(line, base_, TextEncoding::Cp932), base_ / "data" / as_cp932);
    // Nothing matches yet, so the name comes back as written; once x.wav exists the same call
    // finds it.
    EXPECT_EQ(ResolveDataPath("X.WAV", base_, TextEncoding::Utf8), base_ / "data/X.WAV");
    Touch("data/x.wav");
    EXPECT_EQ(ResolveDataPath("X.WAV", base_, TextEncoding::Utf8), base_ / "data/x.wav");
}

// How a name was found: what the story check warns about.
struct LookUpCase {
    const char* name;
    const char* file; // below base_
    std::string line;
    TextEncoding encoding;
    bool found, ignoring_case, converted;
    bool read_as_cp437 = false;
};

class DataPathLookUp : public DataPath, public ::testing::WithParamInterface<LookUpCase> { };

TEST_P(DataPathLookUp, TellsHowTheNameWasFound)
{
    const LookUpCase& c = GetParam();
    Touch(c.file);
    const DataPathLookup lookup = LookUpDataPath(c.line, base_, c.encoding);
    EXPECT_EQ(lookup.path, ResolveDataPath(c.line, base_, c.encoding));
    EXPECT_EQ(lookup.found, c.found);
    EXPECT_EQ(lookup.ignoring_case, c.ignoring_case);
    EXPECT_EQ(lookup.converted, c.converted);
    EXPECT_EQ(lookup.read_as_cp437, c.read_as_cp437);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataPathLookUp,
    ::testing::Values(LookUpCase { "exact", "data/a.jpg", "a.jpg", TextEncoding::Cp932, true, false, false },
        LookUpCase { "other_case", "data/A.JPG", "a.jpg", TextEncoding::Cp932, true, true, false },
        LookUpCase { "folder_case", "Data/a.jpg", "a.jpg", TextEncoding::Cp932, true, true, false },
        LookUpCase { "missing", "data/b.jpg", "a.jpg", TextEncoding::Cp932, false, false, false },
        LookUpCase { "cp932_as_utf8", "data/表.jpg", "\x95\x5c.jpg", TextEncoding::Cp932, true, false, true },
        LookUpCase {
            "cp932_raw", "data/\x95\x5c.jpg", "\x95\x5c.jpg", TextEncoding::Cp932, true, false, false },
        LookUpCase { "cp932_as_utf8_other_case", "data/表.JPG", "\x95\x5c.jpg", TextEncoding::Cp932, true,
            true, true },
        LookUpCase { "utf8", "data/表.jpg", "表.jpg", TextEncoding::Utf8, true, false, false },
        LookUpCase { "utf8_other_case", "data/表.JPG", "表.jpg", TextEncoding::Utf8, true, true, false },
        // "表紙.jpg" (95 5C 8E 86) from a Windows zip, unpacked by unzip,
        // bsdtar or 7z: its bytes read as CP437, the 5C a backslash in the name.
        LookUpCase { "cp437", "data/ò\\Äå.jpg", "\x95\x5c\x8e\x86.jpg", TextEncoding::Cp932, true, false,
            false, true },
        LookUpCase { "cp437_other_case", "data/ò\\Äå.JPG", "\x95\x5c\x8e\x86.jpg", TextEncoding::Cp932, true,
            true, false, true },
        // "背景\\a.jpg": a folder of the zip, "öwîi" there.
        LookUpCase { "cp437_folder", "data/öwîi/a.jpg", "\x94\x77\x8c\x69\\a.jpg", TextEncoding::Cp932, true,
            false, false, true },
        LookUpCase { "utf8_scenario_cp437", "data/ò\\Äå.jpg", "表紙.jpg", TextEncoding::Utf8, true, false,
            false, true },
        LookUpCase { "cp437_missing", "data/ò\\Äå.jpg", "\x95\x5c.jpg", TextEncoding::Cp932, false, false,
            false, false }),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace pavo
