#include "core/story_root.h"

#include "core/ascii_case.h"
#include "core/data_path.h"

#include <string>
#include <system_error>

namespace pavo {
namespace {

namespace fs = std::filesystem;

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
        if (SameIgnoringAsciiCase(given.filename().string(), "data")
            && IsFile(ResolveDataPath("data.txt", given.parent_path()))) {
            return given.parent_path();
        }
        return given;
    }
    // The scenario: data.txt in the data folder.
    if (SameIgnoringAsciiCase(given.filename().string(), "data.txt")
        && SameIgnoringAsciiCase(given.parent_path().filename().string(), "data")) {
        return given.parent_path().parent_path();
    }
    return given;
}

fs::path StoryRootAsGiven(const fs::path& argument, const fs::path& root)
{
    if (argument.is_absolute() || root.is_relative()) {
        return root;
    }
    std::error_code error;
    const fs::path here = fs::current_path(error);
    if (error) {
        return root;
    }
    const fs::path relative = root.lexically_relative(here);
    return relative.empty() ? root : relative;
}

} // namespace pavo
