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
template <class Bytes>
Bytes ReadAll(
    const std::filesystem::path& file, const std::string& shown_name, std::optional<std::uintmax_t> max_bytes)
{
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    const auto cannot_open = [&](const std::string& why) {
        return FileOpenError(shown_name, "cannot open " + shown_name + " (" + file.string() + "): it " + why);
    };
    if (const std::string why = WhyNotReadable(file); !why.empty()) {
        throw cannot_open(why);
    }
    std::error_code error;
    std::unique_ptr<std::FILE, FileCloser> stream(std::fopen(file.c_str(), "rb"));
    if (!stream) {
        throw cannot_open(std::string("cannot be read: ") + std::strerror(errno));
    }
    // At most one byte past the limit is read: enough to know it is passed.
    const std::uintmax_t limit = max_bytes ? *max_bytes : UINTMAX_MAX;
    Bytes content;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error) {
        if (size > limit) {
            throw FileTooLargeError(shown_name, file, limit);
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
        throw cannot_open(std::string("cannot be read: ") + std::strerror(errno));
    }
    if (content.size() > limit) {
        throw FileTooLargeError(shown_name, file, limit);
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
