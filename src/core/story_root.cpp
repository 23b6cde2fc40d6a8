#include "core/story_root.h"

#include "core/data_path.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace pavo {
namespace {

namespace fs = std::filesystem;

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool IsFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

} // namespace

fs::path StoryRootFor(const fs::path& argument)
{
    std::error_code error;
    fs::path given = fs::absolute(argument, error).lexically_normal();
    if (error) {
        given = argument;
    }
    // "story/" names the folder "story".
    if (given.filename().empty() && given.has_parent_path() && given != given.root_path()) {
        given = given.parent_path();
    }
    if (fs::is_directory(given, error)) {
        if (IsFile(ResolveDataPath("data.txt", given))) {
            return given;
        }
        // The data folder itself: its scenario lies right in it.
        if (SameIgnoringCase(given.filename().string(), "data")
            && IsFile(ResolveDataPath("data.txt", given.parent_path()))) {
            return given.parent_path();
        }
        return given;
    }
    // The scenario: data.txt in the data folder.
    if (SameIgnoringCase(given.filename().string(), "data.txt")
        && SameIgnoringCase(given.parent_path().filename().string(), "data")) {
        return given.parent_path().parent_path();
    }
    return given;
}

} // namespace pavo
