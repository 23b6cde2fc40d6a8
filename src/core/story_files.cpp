#include "core/story_files.h"

#include "core/program_errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pavo {

namespace {

FileOpenError CannotOpen(
    const std::filesystem::path& file, const std::string& shown_name, const std::string& why)
{
    return FileOpenError(shown_name, "cannot open " + shown_name + " (" + file.string() + "): it " + why);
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
    const SizedFile opened = OpenSizedFile(file, shown_name, max_bytes ? *max_bytes : UINTMAX_MAX);
    Bytes content;
    if (!ReadInto(opened.stream.get(), content, static_cast<std::size_t>(opened.size))) {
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

SizedFile OpenSizedFile(
    const std::filesystem::path& file, const std::string& shown_name, std::uintmax_t max_bytes)
{
    std::string why;
    const int descriptor = OpenRegularFile(file, why);
    if (descriptor < 0) {
        throw CannotOpen(file, shown_name, why);
    }
    SizedFile opened;
    opened.stream.reset(fdopen(descriptor, "rb"));
    struct stat info { };
    if (!opened.stream || fstat(descriptor, &info) != 0) {
        const int error = errno;
        if (!opened.stream) {
            close(descriptor);
        }
        throw CannotOpen(file, shown_name, std::string("cannot be read: ") + std::strerror(error));
    }
    opened.size = info.st_size > 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
    if (opened.size > max_bytes) {
        throw FileTooLargeError(shown_name, file, max_bytes);
    }
    return opened;
}

int OpenRegularFile(const std::filesystem::path& file, std::string& why)
{
    // Opened without waiting (a FIFO put in a file's place would block the
    // open for good), then judged by what the descriptor is, not by a look
    // at the name made before.
    const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        why = errno == ENOENT || errno == ENOTDIR ? "is missing"
            : errno == ENXIO                      ? "is not a regular file"
                                                  : std::string("cannot be read: ") + std::strerror(errno);
        return -1;
    }
    struct stat info { };
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = S_ISDIR(info.st_mode) ? "is a folder" : "is not a regular file";
        close(descriptor);
        return -1;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

std::string WhyNotReadable(const std::filesystem::path& file)
{
    std::string why;
    const int descriptor = OpenRegularFile(file, why);
    if (descriptor >= 0) {
        close(descriptor);
    }
    return why;
}

} // namespace pavo
