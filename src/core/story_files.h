#pragma once

#include "core/program_errors.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pavo {

// A story file larger than its reader accepts.
class FileTooLargeError : public ProgramError {
public:
    FileTooLargeError(const std::string& path_utf8, const std::filesystem::path& file, std::uintmax_t limit);
};

// Read a whole file; throw FileOpenError (with `shown_name`) when they cannot.
// With `max_bytes`, a file longer than that is refused with FileTooLargeError
// before more than max_bytes + 1 bytes of it are read (a file whose size is
// known to be larger, without reading any).
std::string ReadWholeFile(const std::filesystem::path& file, const std::string& shown_name,
    std::optional<std::uintmax_t> max_bytes = std::nullopt);
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file, const std::string& shown_name,
    std::optional<std::uintmax_t> max_bytes = std::nullopt);

// Why `file` cannot be opened for reading ("is missing", "is a folder",
// "cannot be read: Permission denied"), or nothing when it can.
std::string WhyNotReadable(const std::filesystem::path& file);

} // namespace pavo
