#pragma once

#include "core/program_errors.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pavo {

// A story file larger than its reader accepts.
class FileTooLargeError : public ProgramError {
public:
    FileTooLargeError(const std::string& path_utf8, const std::filesystem::path& file, std::uintmax_t limit);
};

// Read a whole file: as many bytes as the file system says it holds, and no
// more (a file that reports no size, as most of /proc, reads as empty).
// Throw FileOpenError (with `shown_name`) when they cannot. With `max_bytes`,
// a file whose size is larger is refused with FileTooLargeError, unread.
std::string ReadWholeFile(const std::filesystem::path& file, const std::string& shown_name,
    std::optional<std::uintmax_t> max_bytes = std::nullopt);
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file, const std::string& shown_name,
    std::optional<std::uintmax_t> max_bytes = std::nullopt);

struct FileCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// A story file open for reading, and its size as the file system reported it
// on opening (0 for a file that reports none, as most of /proc).
struct SizedFile {
    std::unique_ptr<std::FILE, FileCloser> stream;
    std::uintmax_t size = 0;
};

// Opens `file` as ReadFileBytes does, reading nothing: FileOpenError (with
// `shown_name`) when it cannot be read, FileTooLargeError when its size is
// larger than `max_bytes`.
SizedFile OpenSizedFile(
    const std::filesystem::path& file, const std::string& shown_name, std::uintmax_t max_bytes);

// Opens `file` for reading when it is a regular file, without ever waiting
// (a FIFO or a device in its place is refused, not waited on): the
// descriptor, or -1 with `why` ("is missing", "is a folder", ...).
int OpenRegularFile(const std::filesystem::path& file, std::string& why);

// Why `file` cannot be opened for reading ("is missing", "is a folder",
// "cannot be read: Permission denied"), or nothing when it can.
std::string WhyNotReadable(const std::filesystem::path& file);

} // namespace pavo
