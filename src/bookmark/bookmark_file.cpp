#include "bookmark/bookmark_file.h"

#include "core/file_replace.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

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

// A descriptor, closed with its holder.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(Descriptor&& other) noexcept
        : fd_(std::exchange(other.fd_, -1))
    {
    }
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// The components of a link's target or a name, without empty ones.
std::vector<std::string> Components(const fs::path& path)
{
    std::vector<std::string> parts;
    for (const fs::path& part : path.relative_path()) {
        if (!part.empty()) {
            parts.push_back(part.string());
        }
    }
    return parts;
}

// Where the bookmark is written: a folder held open and the file's name in
// it, found by following the bookmark's links step by step on descriptors
// from the bookmark's own folder, never above it. A relative link goes on
// from the folder it is in, an absolute one only when it names a place in
// the bookmark's folder. Each folder is opened without following a link, so
// a name changed under the walk fails it rather than leading it out.
struct WriteTarget {
    Descriptor folder;
    std::string name;
};

std::optional<WriteTarget> FindWriteTarget(const fs::path& file)
{
    const fs::path top = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::vector<Descriptor> folders;
    folders.emplace_back(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folders.back().get() < 0) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::path real_top = fs::canonical(top, error);
    if (error) {
        return std::nullopt;
    }
    std::deque<std::string> pending { file.filename().string() };
    for (int links = 0; !pending.empty();) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            if (folders.size() == 1) {
                return std::nullopt; // above the bookmark's folder
            }
            folders.pop_back();
            continue;
        }
        const int at = folders.back().get();
        struct stat status { };
        if (fstatat(at, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && pending.empty()) {
                return WriteTarget { Descriptor(dup(at)), part }; // a file not made yet
            }
            return std::nullopt;
        }
        if (S_ISLNK(status.st_mode)) {
            if (++links > 40) {
                return std::nullopt; // a loop
            }
            char target[4096];
            const ssize_t length = readlinkat(at, part.c_str(), target, sizeof target);
            if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
                return std::nullopt;
            }
            fs::path leads_to(std::string(target, static_cast<std::size_t>(length)));
            if (leads_to.is_absolute()) {
                const fs::path inside = leads_to.lexically_normal().lexically_relative(real_top);
                if (inside.empty() || *inside.begin() == "..") {
                    return std::nullopt;
                }
                folders.resize(1);
                leads_to = inside;
            }
            const std::vector<std::string> parts = Components(leads_to);
            pending.insert(pending.begin(), parts.begin(), parts.end());
            continue;
        }
        if (pending.empty()) {
            return WriteTarget { Descriptor(dup(at)), part };
        }
        Descriptor next(openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) {
            return std::nullopt;
        }
        folders.push_back(std::move(next));
    }
    return std::nullopt;
}

} // namespace

bool WriteBookmarkFile(const std::filesystem::path& file, std::string_view content, ByteWriter write)
{
    const std::optional<WriteTarget> target = FindWriteTarget(file);
    return target && target->folder.get() >= 0
        && ReplaceFileContentAt(target->folder.get(), target->name, content, write);
}

} // namespace pavo
