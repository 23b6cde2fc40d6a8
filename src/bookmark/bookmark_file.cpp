#include "bookmark/bookmark_file.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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
    while (at < field.size() && field[at] >= '0' && field[at] <= '9' && value < 100000000) {
        value = value * 10 + (field[at] - '0');
        ++at;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

BookmarkFields ParseBookmark(std::string_view content)
{
    const std::string_view page = content.substr(0, kPageFieldSize);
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
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, stream.get());
    if (std::ferror(stream.get())) {
        return std::nullopt;
    }
    return std::string(bytes, got);
}

bool WriteBookmarkFile(const std::filesystem::path& file, std::string_view content, ByteWriter write)
{
    std::string temporary = file.string() + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        return false;
    }
    // A new file gets the permissions the bookmark had, or the usual ones.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat old_file { };
    const mode_t mode = stat(file.c_str(), &old_file) == 0 ? (old_file.st_mode & 07777) : (0666 & ~mask);
    fchmod(descriptor, mode);
    File stream(fdopen(descriptor, "wb"));
    if (!stream) {
        close(descriptor);
        std::remove(temporary.c_str());
        return false;
    }
    const bool written = write(content.data(), 1, content.size(), stream.get()) == content.size()
        && std::fflush(stream.get()) == 0 && fsync(fileno(stream.get())) == 0;
    const bool closed = std::fclose(stream.release()) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace pavo
