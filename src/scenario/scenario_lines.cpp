#include "scenario/scenario_lines.h"

#include "app/program_errors.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace pavo {

void ScenarioLines::Load(std::string_view bytes)
{
    lines_.clear();
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    // Most line ends hold an LF; reserving for them saves the regrowth.
    lines_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while (at != end) {
        const char* stop = at;
        while (stop != end && *stop != '\n' && *stop != '\r') {
            ++stop;
        }
        lines_.emplace_back(at, stop);
        at = stop;
        if (at != end && *at == '\r') {
            ++at;
        }
        if (at != end && *at == '\n') {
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
