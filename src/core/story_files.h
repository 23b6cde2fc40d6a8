#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pavo {

// Read a whole file; throw FileOpenError (with `shown_name`) when they cannot.
std::string ReadWholeFile(const std::filesystem::path& file, const std::string& shown_name);
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file, const std::string& shown_name);

// True when `file` is a regular file that this process may open for reading.
bool CanOpenForReading(const std::filesystem::path& file);

} // namespace pavo
