#pragma once

#include "core/program_errors.h"

#include <cstdint>
#include <filesystem>
#include <functional>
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

// Reads `file` as ReadFileBytes does, a growing chunk at a time, and stops
// early once `end`, given the bytes read so far, tells how many of them the
// content ends with. `end` may throw to stop the reading.
std::vector<std::uint8_t> ReadFileBytesUntil(const std::filesystem::path& file, const std::string& shown_name,
    std::uintmax_t max_bytes,
    const std::function<std::optional<std::size_t>(const std::vector<std::uint8_t>&)>& end);

// Why `file` cannot be opened for reading ("is missing", "is a folder",
// "cannot be read: Permission denied"), or nothing when it can.
std::string WhyNotReadable(const std::filesystem::path& file);

} // namespace pavo
