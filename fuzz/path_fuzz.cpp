// Story files are named by scenario lines, which may hold any bytes: resolving
// them against a real folder tree must never fail, must stay below the story's
// data folder (except by ".." the name itself holds), and must give back an
// existing file named exactly as it is.

#include "core/data_path.h"
#include "fuzz_check.h"
#include "utf8_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path base;

void Touch(const fs::path& relative)
{
    fs::create_directories((base / relative).parent_path());
    std::ofstream(base / relative) << "x";
}

// A story folder as unpacked on this system: the data folder in another case
// than the program asks for, names in mixed case, one name in UTF-8, one left
// in raw CP932 bytes, and a link that leads nowhere.
void MakeStoryTree()
{
    std::string pattern = (fs::temp_directory_path() / "pavo_path_fuzz_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    base = pattern;
    Touch("Data/data.txt");
    Touch("Data/BG/Haru.JPG");
    Touch("Data/BG/haru.jpg");
    Touch("Data/bg2/Sub Folder/a.jpg");
    Touch("Data/\xE8\xA1\xA8.jpg"); // 表.jpg, as an unpacker writes it
    Touch("Data/Sound/\x83\x5C\x8A\xBF.wav"); // ソ漢.wav in CP932 bytes; ソ ends in 0x5C
    Touch("Data/.hidden");
    Touch("data.txt"); // beside the data folder, not in it
    fs::create_symlink("nowhere", base / "Data" / "dangling");
    fs::create_directories(base / "Data" / "empty");
}

void RemoveStoryTree()
{
    std::error_code error;
    fs::remove_all(base, error);
}

bool IsPrintableAscii(std::string_view text)
{
    for (char c : text) {
        if (c < 0x20 || c > 0x7E || c == '\\') {
            return false;
        }
    }
    return true;
}

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MakeStoryTree();
    std::atexit(RemoveStoryTree);
    // The tree itself, on names whose answer is known.
    PAVO_FUZZ_CHECK(pavo::ResolveDataPath("bg\\HARU.jpg", base) == base / "Data/BG/Haru.JPG"
        || pavo::ResolveDataPath("bg\\HARU.jpg", base) == base / "Data/BG/haru.jpg");
    PAVO_FUZZ_CHECK(pavo::ResolveDataPath("BG\\haru.jpg", base) == base / "Data/BG/haru.jpg");
    PAVO_FUZZ_CHECK(pavo::ResolveDataPath("\x95\x5c.jpg", base) == base / "Data/\xE8\xA1\xA8.jpg");
    PAVO_FUZZ_CHECK(pavo::ResolveDataPath("sound\\\x83\x5C\x8A\xBF.WAV", base)
        == base / "Data/Sound/\x83\x5C\x8A\xBF.wav");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);

    const std::string shown = pavo::ShownDataName(line);
    PAVO_FUZZ_CHECK(shown.rfind("data\\", 0) == 0);
    PAVO_FUZZ_CHECK(pavo::fuzz::IsValidUtf8(shown));

    const fs::path resolved = pavo::ResolveDataPath(line, base);
    PAVO_FUZZ_CHECK(!resolved.empty());
    // The base folder, then its data folder as it is spelt on disk.
    auto at = resolved.begin();
    for (const fs::path& part : base) {
        PAVO_FUZZ_CHECK(at != resolved.end() && *at == part);
        ++at;
    }
    PAVO_FUZZ_CHECK(at != resolved.end() && *at == "Data");

    // A name that is the exact path of something that exists resolves to it.
    const std::string relative = resolved.lexically_relative(base / "Data").string();
    if (Exists(resolved) && relative != "." && IsPrintableAscii(relative)) {
        PAVO_FUZZ_CHECK(pavo::ResolveDataPath(relative, base) == resolved);
    }
    const fs::path named_directly = base / "Data" / fs::path(line);
    std::error_code error; // a name too long for the system is simply not a file
    if (IsPrintableAscii(line) && !line.empty() && fs::is_regular_file(named_directly, error)
        && line.find("//") == std::string_view::npos && line.back() != '/') {
        PAVO_FUZZ_CHECK(pavo::ResolveDataPath(line, base) == named_directly);
    }
    return 0;
}
