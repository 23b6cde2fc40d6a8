#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pavo {

// Read a whole file; throw FileOpenError (with `shown_name`) when they cannot.
std::string ReadWholeFile(const std::filesystem::path& file, const std::string& shown_name);
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file, const std::string& shown_name);

// Why `file` cannot be opened for reading ("is missing", "is a folder",
// "cannot be read: Permission denied"), or nothing when it can.
std::string WhyNotReadable(const std::filesystem::path& file);

} // namespace pavo
