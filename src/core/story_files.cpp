#include "core/story_files.h"

#include "core/program_errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <system_error>

namespace pavo {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

FileOpenError CannotOpen(
    const std::filesystem::path& file, const std::string& shown_name, const std::string& why)
{
    return FileOpenError(shown_name, "cannot open " + shown_name + " (" + file.string() + "): it " + why);
}

// Opens `file` for reading and learns its size as the file system reports
// it (0 for files that do not know theirs, such as most of /proc).
File OpenSized(const std::filesystem::path& file, const std::string& shown_name, std::uintmax_t limit,
    std::uintmax_t& size)
{
    if (const std::string why = WhyNotReadable(file); !why.empty()) {
        throw CannotOpen(file, shown_name, why);
    }
    File stream(std::fopen(file.c_str(), "rb"));
    struct stat info { };
    if (!stream || fstat(fileno(stream.get()), &info) != 0) {
        throw CannotOpen(file, shown_name, std::string("cannot be read: ") + std::strerror(errno));
    }
    size = info.st_size > 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
    if (size > limit) {
        throw FileTooLargeError(shown_name, file, limit);
    }
    return stream;
}

// Reads at most `size` bytes at the end of `content`; false on a read error.
template <class Bytes> bool ReadInto(std::FILE* stream, Bytes& content, std::size_t size)
{
    const std::size_t before = content.size();
    content.resize(before + size);
    content.resize(before + std::fread(content.data() + before, 1, size, stream));
    return !std::ferror(stream);
}

template <class Bytes>
Bytes ReadAll(
    const std::filesystem::path& file, const std::string& shown_name, std::optional<std::uintmax_t> max_bytes)
{
    std::uintmax_t size = 0;
    const File stream = OpenSized(file, shown_name, max_bytes ? *max_bytes : UINTMAX_MAX, size);
    Bytes content;
    if (!ReadInto(stream.get(), content, static_cast<std::size_t>(size))) {
        throw CannotOpen(file, shown_name, std::string("cannot be read: ") + std::strerror(errno));
    }
    return content;
}

} // namespace

FileTooLargeError::FileTooLargeError(
    const std::string& path_utf8, const std::filesystem::path& file, std::uintmax_t limit)
    : ProgramError("ファイル " + path_utf8 + " は大きすぎます",
        "cannot open " + path_utf8 + " (" + file.string() + "): it is larger than " + std::to_string(limit)
            + " bytes")
{
}

std::string ReadWholeFile(
    const std::filesystem::path& file, const std::string& shown_name, std::optional<std::uintmax_t> max_bytes)
{
    return ReadAll<std::string>(file, shown_name, max_bytes);
}

std::vector<std::uint8_t> ReadFileBytes(
    const std::filesystem::path& file, const std::string& shown_name, std::optional<std::uintmax_t> max_bytes)
{
    return ReadAll<std::vector<std::uint8_t>>(file, shown_name, max_bytes);
}

std::vector<std::uint8_t> ReadFileBytesUntil(const std::filesystem::path& file, const std::string& shown_name,
    std::uintmax_t max_bytes,
    const std::function<std::optional<std::size_t>(const std::vector<std::uint8_t>&)>& end)
{
    std::uintmax_t size = 0;
    const File stream = OpenSized(file, shown_name, max_bytes, size);
    std::vector<std::uint8_t> content;
    // Room for the whole file up to 16 MiB, so that it is read without
    // moving; pages that are never read into take no memory. (Up to 32 MiB
    // the allocator reuses freed room for the next read; a larger block is
    // mapped afresh, its pages faulted in again on every read.)
    content.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(size, std::uintmax_t { 16 } << 20)));
    std::size_t chunk = std::size_t { 64 } << 10;
    while (content.size() < size) {
        const std::size_t want
            = static_cast<std::size_t>(std::min<std::uintmax_t>(chunk, size - content.size()));
        const std::size_t before = content.size();
        if (!ReadInto(stream.get(), content, want)) {
            throw CannotOpen(file, shown_name, std::string("cannot be read: ") + std::strerror(errno));
        }
        if (const std::optional<std::size_t> kept = end(content)) {
            if (*kept < content.size()) {
                content.resize(*kept);
                content.shrink_to_fit(); // what followed is not kept, nor its memory
            }
            break;
        }
        if (content.size() < before + want) {
            break; // the file is shorter than it was
        }
        chunk = std::min(chunk * 2, std::size_t { 16 } << 20);
    }
    return content;
}

std::string WhyNotReadable(const std::filesystem::path& file)
{
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status)) {
        return "is missing";
    }
    if (std::filesystem::is_directory(status)) {
        return "is a folder";
    }
    if (!std::filesystem::is_regular_file(status)) {
        return "is not a regular file";
    }
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream) {
        return std::string("cannot be read: ") + std::strerror(errno);
    }
    std::fclose(stream);
    return {};
}

} // namespace pavo
