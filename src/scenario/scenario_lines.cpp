#include "scenario/scenario_lines.h"

#include "app/program_errors.h"

#include <cstdio>
#include <memory>

namespace pavo {

void ScenarioLines::Load(std::string_view bytes)
{
    lines_.clear();
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] != '\0') {
        const std::size_t end = bytes.find_first_of(std::string_view("\0\n\r", 3), at);
        const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
        lines_.emplace_back(bytes.substr(at, stop - at));
        at = stop;
        if (at < bytes.size() && bytes[at] == '\r') {
            ++at;
        }
        if (at < bytes.size() && bytes[at] == '\n') {
            ++at;
        }
    }
}

const std::string& ScenarioLines::Line(std::int64_t index) const
{
    if (!Has(index)) {
        throw ListIndexError(index);
    }
    return lines_[static_cast<std::size_t>(index)];
}

std::string ReadWholeFile(const std::filesystem::path& file, const std::string& shown_name)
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
    std::string content;
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream.get())) > 0) {
        content.append(buffer, got);
    }
    if (std::ferror(stream.get())) {
        throw FileOpenError(shown_name);
    }
    return content;
}

} // namespace pavo
