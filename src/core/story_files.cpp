#include "core/story_files.h"

#include "core/program_errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace pavo {

namespace {

// Reads a whole file into a byte container in one read of its size.
template <class Bytes> Bytes ReadAll(const std::filesystem::path& file, const std::string& shown_name)
{
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        throw FileOpenError(shown_name);
    }
    std::unique_ptr<std::FILE, FileCloser> stream(std::fopen(file.c_str(), "rb"));
    if (!stream) {
        throw FileOpenError(shown_name);
    }
    Bytes content;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error) {
        content.resize(static_cast<std::size_t>(size));
        content.resize(std::fread(content.data(), 1, content.size(), stream.get()));
    }
    // A file that grew meanwhile, or whose size was not known, is read on.
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream.get())) > 0) {
        content.insert(content.end(), buffer, buffer + got);
    }
    if (std::ferror(stream.get())) {
        throw FileOpenError(shown_name);
    }
    return content;
}

} // namespace

std::string ReadWholeFile(const std::filesystem::path& file, const std::string& shown_name)
{
    return ReadAll<std::string>(file, shown_name);
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file, const std::string& shown_name)
{
    return ReadAll<std::vector<std::uint8_t>>(file, shown_name);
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
