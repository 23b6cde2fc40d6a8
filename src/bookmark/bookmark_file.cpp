#include "bookmark/bookmark_file.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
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

namespace {

namespace fs = std::filesystem;

// The file a bookmark path stands for: the path itself, or the end of its
// chain of symbolic links (which may not exist yet). Nothing for a loop.
std::optional<fs::path> FollowLinks(const fs::path& file)
{
    fs::path at = file;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(at, error))) {
            return at;
        }
        const fs::path next = fs::read_symlink(at, error);
        if (error) {
            return std::nullopt;
        }
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return std::nullopt;
}

// Temporary files are named "<file>.<pid>.XXXXXX" after the process writing
// them, which holds an flock on its file until the rename is done.
std::string TemporaryPattern(const fs::path& file)
{
    return file.string() + "." + std::to_string(getpid()) + ".XXXXXX";
}

// The writer's process id if `entry` is a temporary file of `name`, else 0.
pid_t TemporaryFileWriter(const std::string& entry, const std::string& name)
{
    constexpr std::size_t kSuffixSize = 6; // mkstemp's XXXXXX
    if (entry.size() <= name.size() + 1 + kSuffixSize + 1 || entry.compare(0, name.size(), name) != 0
        || entry[name.size()] != '.') {
        return 0;
    }
    const std::string_view rest = std::string_view(entry).substr(name.size() + 1);
    const std::string_view digits = rest.substr(0, rest.size() - kSuffixSize - 1);
    if (rest[digits.size()] != '.' || digits.empty() || digits.size() > 9) {
        return 0;
    }
    pid_t pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return 0;
        }
        pid = pid * 10 + (c - '0');
    }
    for (char c : rest.substr(digits.size() + 1)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            return 0;
        }
    }
    return pid;
}

// Removes what saves killed between writing their temporary file and the
// rename left beside `file`. A temporary file is left alone while its writer
// runs (its pid names a live process, other than this one, which saves one
// bookmark at a time) or while anyone holds its lock (a writer in another pid
// namespace sharing the folder).
void RemoveLeftovers(const fs::path& file)
{
    const std::string name = file.filename().string();
    std::error_code error;
    fs::directory_iterator entries(file.parent_path().empty() ? fs::path(".") : file.parent_path(), error);
    if (error) {
        return;
    }
    for (const auto& entry : entries) {
        const pid_t writer = TemporaryFileWriter(entry.path().filename().string(), name);
        if (writer <= 0 || (writer != getpid() && (kill(writer, 0) == 0 || errno != ESRCH))) {
            continue;
        }
        const int descriptor = open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (descriptor < 0) {
            continue;
        }
        struct stat info { };
        if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)
            && flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            unlink(entry.path().c_str());
        }
        close(descriptor);
    }
}

bool WriteAndSync(File& stream, std::string_view content, ByteWriter write)
{
    const bool written = write(content.data(), 1, content.size(), stream.get()) == content.size()
        && std::fflush(stream.get()) == 0 && fsync(fileno(stream.get())) == 0;
    const bool closed = std::fclose(stream.release()) == 0;
    return written && closed;
}

// For a folder that takes no new file: the bytes go into the file itself.
// A failure here may leave the file cut short; it is reported all the same.
bool WriteInPlace(const fs::path& file, std::string_view content, ByteWriter write)
{
    const int descriptor = open(file.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    File stream(fdopen(descriptor, "wb"));
    if (!stream) {
        close(descriptor);
        return false;
    }
    return WriteAndSync(stream, content, write);
}

} // namespace

bool WriteBookmarkFile(const std::filesystem::path& file, std::string_view content, ByteWriter write)
{
    const std::optional<fs::path> target = FollowLinks(file);
    if (!target) {
        return false;
    }
    struct stat old_file { };
    const bool existed = stat(target->c_str(), &old_file) == 0;
    // A bookmark the user may not write is kept, even where the folder would
    // let a new file take its place.
    if (existed
        && (!S_ISREG(old_file.st_mode) || faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0)) {
        return false;
    }
    RemoveLeftovers(*target);

    std::string temporary = TemporaryPattern(*target);
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        return existed && (errno == EACCES || errno == EPERM) && WriteInPlace(*target, content, write);
    }
    // Held until the rename, through a second descriptor: the first one goes
    // with the stream.
    flock(descriptor, LOCK_EX | LOCK_NB);
    const int lock = dup(descriptor);
    struct LockCloser {
        int descriptor;
        ~LockCloser()
        {
            if (descriptor >= 0) {
                close(descriptor);
            }
        }
    } lock_closer { lock };

    // The new file gets the owner, group and permissions the bookmark had, or
    // the usual ones. Only root may give a file away; anyone may pass it to
    // another of their groups.
    const mode_t mask = umask(0);
    umask(mask);
    if (existed && fchown(descriptor, old_file.st_uid, old_file.st_gid) != 0
        && fchown(descriptor, static_cast<uid_t>(-1), old_file.st_gid) != 0) {
        // Neither: the file stays the writer's own, as a new file is.
    }
    fchmod(descriptor, existed ? (old_file.st_mode & 07777) : (0666 & ~mask));
    File stream(fdopen(descriptor, "wb"));
    if (!stream) {
        close(descriptor);
        std::remove(temporary.c_str());
        return false;
    }
    if (!WriteAndSync(stream, content, write) || std::rename(temporary.c_str(), target->c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace pavo
