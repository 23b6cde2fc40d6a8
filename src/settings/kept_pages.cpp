#include "settings/kept_pages.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <system_error>

namespace pavo {
namespace {

constexpr std::string_view kHeading = "pavolinde pages 1\n";
// A path may be 4096 bytes, twice that escaped.
constexpr std::uintmax_t kLargestFile = 2 * 1024 * 1024;

std::filesystem::path PagesFile(const SettingsPlaces& places)
{
    return places.state.empty() ? std::filesystem::path() : places.state / "pages";
}

std::string Escaped(const std::string& bytes)
{
    std::string out;
    for (const char c : bytes) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> Unescaped(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size() || (text[i] != '\\' && text[i] != 'n')) {
            return std::nullopt;
        }
        out += text[i] == 'n' ? '\n' : '\\';
    }
    return out;
}

// One number and the space after it, taken off the front of `line`.
std::optional<std::int32_t> TakeNumber(std::string_view& line)
{
    std::int32_t value = 0;
    const auto [next, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc() || next == line.data() + line.size() || *next != ' ') {
        return std::nullopt;
    }
    line.remove_prefix(static_cast<std::size_t>(next - line.data()) + 1);
    return value;
}

} // namespace

std::optional<KeptPages> KeptPages::Parse(const std::string& content)
{
    std::string_view rest = content;
    if (!rest.starts_with(kHeading)) {
        return std::nullopt;
    }
    rest.remove_prefix(kHeading.size());
    KeptPages kept;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            return std::nullopt; // cut short
        }
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        const auto page = TakeNumber(line);
        const auto swap_count = TakeNumber(line);
        const auto path = Unescaped(line);
        if (!page || *page < 1 || !swap_count || !path || path->find('\0') != std::string::npos
            || !std::filesystem::path(*path).is_absolute() || kept.entries_.size() == kStories) {
            return std::nullopt;
        }
        kept.entries_.push_back({ *path, { *page, *swap_count } });
    }
    return kept;
}

std::string KeptPages::Format() const
{
    std::string out(kHeading);
    for (const Entry& entry : entries_) {
        out += std::to_string(entry.counters.PageNo) + " " + std::to_string(entry.counters.SwapCount) + " "
            + Escaped(entry.story.native()) + "\n";
    }
    return out;
}

std::optional<PageCounters> KeptPages::Find(const std::filesystem::path& story) const
{
    const auto found = std::find_if(
        entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.story == story; });
    return found == entries_.end() ? std::nullopt : std::optional(found->counters);
}

void KeptPages::Keep(const std::filesystem::path& story, const PageCounters& counters)
{
    std::erase_if(entries_, [&](const Entry& entry) { return entry.story == story; });
    entries_.insert(entries_.begin(), { story, counters });
    if (entries_.size() > kStories) {
        entries_.resize(kStories);
    }
}

std::filesystem::path KeptStoryName(const std::filesystem::path& story_root)
{
    std::error_code error;
    std::filesystem::path name
        = std::filesystem::weakly_canonical(std::filesystem::absolute(story_root, error), error);
    return error ? std::filesystem::absolute(story_root, error).lexically_normal() : name;
}

namespace {

std::optional<KeptPages> LoadKeptPages(const std::filesystem::path& file)
{
    const auto content = ReadSettingsFile(file, kLargestFile);
    if (!content) {
        return std::nullopt;
    }
    auto kept = KeptPages::Parse(*content);
    if (!kept) {
        TellSettingsProblem(file, "it is not a list of pages kept by pavolinde");
    }
    return kept;
}

} // namespace

std::optional<PageCounters> LoadKeptPage(
    const SettingsPlaces& places, const std::filesystem::path& story_root)
{
    const auto kept = LoadKeptPages(PagesFile(places));
    return kept ? kept->Find(KeptStoryName(story_root)) : std::nullopt;
}

bool KeepPage(
    const SettingsPlaces& places, const std::filesystem::path& story_root, const PageCounters& counters)
{
    const std::filesystem::path file = PagesFile(places);
    if (file.empty()) {
        return false;
    }
    KeptPages kept = LoadKeptPages(file).value_or(KeptPages());
    kept.Keep(KeptStoryName(story_root), counters);
    return WriteSettingsFile(file, kept.Format());
}

} // namespace pavo
