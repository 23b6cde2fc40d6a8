#include "core/story_files.h"

#include <cstdio>
#include <memory>
#include <system_error>

namespace pavo {

namespace {

// Reads a whole file into a byte container in one read of its size.
template <class Bytes>
Bytes ReadAll(
    const std::filesystem::path& file, const std::string& shown_name, std::optional<std::uintmax_t> max_bytes)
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
    // At most one byte past the limit is read: enough to know it is passed.
    const std::uintmax_t limit = max_bytes ? *max_bytes : UINTMAX_MAX;
    Bytes content;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error) {
        if (size > limit) {
            throw FileTooLargeError(shown_name);
        }
        content.resize(static_cast<std::size_t>(size));
        content.resize(std::fread(content.data(), 1, content.size(), stream.get()));
    }
    // A file that grew meanwhile, or whose size was not known, is read on.
    char buffer[1 << 16];
    std::size_t got = 0;
    while (content.size() <= limit) {
        const std::uintmax_t left = limit - content.size();
        const std::size_t want = left < sizeof buffer ? static_cast<std::size_t>(left) + 1 : sizeof buffer;
        if ((got = std::fread(buffer, 1, want, stream.get())) == 0) {
            break;
        }
        content.insert(content.end(), buffer, buffer + got);
    }
    if (std::ferror(stream.get())) {
        throw FileOpenError(shown_name);
    }
    if (content.size() > limit) {
        throw FileTooLargeError(shown_name);
    }
    return content;
}

} // namespace

FileTooLargeError::FileTooLargeError(const std::string& path_utf8)
    : ProgramError("ファイル " + path_utf8 + " は大きすぎます")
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

} // namespace pavo
