/*
 * Turns a reading position into fixed-width text and back, and moves that text to and from disk.
 * Parsing accepts malformed or short text and yields numbers regardless, so callers must check the
 * page themselves. Writing first follows symbolic links to the real target, then checks its
 * folder, and only then replaces the content.
 */
#include "bookmark/bookmark_file.h"

#include "core/file_replace.h"

#include <algorithm>
#include <memory>
#include <system_error>

namespace pavo {
namespace {

constexpr std::size_t kPageFieldSize = 4;
constexpr std::size_t kCounterFieldSize = 3;

struct FileCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::optional<std::string> FormatBookmark(std::int32_t page, std::int32_t swap_count)
{
    if (page < 0 || page > 9999) {
        return std::nullopt;
    }
    // The second step lifts negative remainders, and 1000 is even, so parity holds: 1003 gives 3,
    // and -3 gives 997.
    const int stored_count = ((swap_count % 1000) + 1000) % 1000;
    char text[16];
    std::snprintf(
        text, sizeof text, "%04u%03u", static_cast<unsigned>(page), static_cast<unsigned>(stored_count));
    return std::string(text);
}

std::int32_t ParseBookmarkField(std::string_view field)
{
    std::size_t at = 0;
    while (at < field.size() && IsBlank(field[at])) {
        ++at;
    }
    bool negative = false;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) {
        negative = field[at] == '-';
        ++at;
    }
    std::int64_t value = 0;
    // The bound stops after nine significant digits, at most 999999999, so the result fits 32 bits
    // for a field of any length.
    while (at < field.size() && field[at] >= '0' && field[at] <= '9' && value < 100000000) {
        value = value * 10 + (field[at] - '0');
        ++at;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

BookmarkFields ParseBookmark(std::string_view content)
{
    const std::string_view page = content.substr(0, kPageFieldSize);
    // substr throws when it starts past the end, hence the size test; "12" gives page 12, counter
    // 0.
    const std::string_view counter = content.size() > kPageFieldSize
        ? content.substr(kPageFieldSize, kCounterFieldSize)
        : std::string_view();
    return { ParseBookmarkField(page), ParseBookmarkField(counter) };
}

std::optional<std::string> ReadBookmarkFile(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    File stream(std::fopen(file.c_str(), "rb"));
    if (!stream) {
        return std::nullopt;
    }
    char bytes[kPageFieldSize + kCounterFieldSize];
    // A short read is no failure: an empty file returns an empty string, not nothing.
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, stream.get());
    if (std::ferror(stream.get())) {
        return std::nullopt;
    }
    return std::string(bytes, got);
}

namespace {

namespace fs = std::filesystem;

// The file a bookmark path stands for: the path itself, or the end of its
// chain of symbolic links (which may not exist yet). Nothing for a loop.
std::optional<fs::path> FollowLinks(const fs::path& file)
{
    fs::path at = file;
    // Up to 39 links are followed; a loop uses up the hops and ends as nothing.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(at, error))) {
            return at;
        }
        const fs::path next = fs::read_symlink(at, error);
        if (error) {
            return std::nullopt;
        }
        // A relative link counts from the folder that holds it, not from the working directory.
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return std::nullopt;
}

// Whether `file` lies in `folder` or below it, once every link on the way
// to either is followed.
bool InsideFolder(const fs::path& file, const fs::path& folder)
{
    std::error_code error;
    const fs::path real_folder = fs::canonical(folder.empty() ? fs::path(".") : folder, error);
    if (error) {
        return false;
    }
    // The weak form accepts a file that does not exist yet, as on a first save.
    const fs::path real_file = fs::weakly_canonical(fs::absolute(file, error), error);
    if (error) {
        return false;
    }
    const fs::path parent = real_file.parent_path();
    // Compares whole path components, so /a/story2 is not taken to be inside /a/story.
    return std::mismatch(real_folder.begin(), real_folder.end(), parent.begin(), parent.end()).first
        == real_folder.end();
}

} // namespace

bool WriteBookmarkFile(const std::filesystem::path& file, std::string_view content, ByteWriter write)
{
    const std::optional<fs::path> target = FollowLinks(file);
    // The folder comes from the original path; the target's own folder would always match itself.
    if (!target || !InsideFolder(*target, file.parent_path())) {
        return false;
    }
    return ReplaceFileContent(*target, content, write);
}

} // namespace pavo
