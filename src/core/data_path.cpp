#include "core/data_path.h"

#include "core/ascii_case.h"
#include "core/cp932.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

namespace pavo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDataFolder = "data\\";

// Splits at '\' and '/'. With `cp932` set, the second byte of a two-byte
// character is never taken for a separator (0x5C is a common second byte).
std::vector<std::string> SplitComponents(std::string_view name, bool cp932)
{
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (cp932 && IsCp932LeadByte(byte) && i + 1 < name.size()) {
            parts.back() += name.substr(i, 2);
            ++i;
        } else if (byte == '\\' || byte == '/') {
            parts.emplace_back();
        } else {
            parts.back() += static_cast<char>(byte);
        }
    }
    return parts;
}

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

std::optional<std::string> FindIgnoringCase(
    const fs::path& folder, const std::string& component, ListedFolders* listed)
{
    if (listed != nullptr) {
        return listed->FindIgnoringCase(folder, component);
    }
    std::error_code error;
    fs::directory_iterator entries(folder.empty() ? fs::path(".") : folder, error);
    if (error) {
        return std::nullopt;
    }
    for (const auto& entry : entries) {
        std::string name = entry.path().filename().string();
        if (SameIgnoringAsciiCase(name, component)) {
            return name;
        }
    }
    return std::nullopt;
}

// The longest file name a Linux file system holds, and the longest path the
// system opens, in bytes.
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kLongestPath = 4096;
// Names in messages are shown whole up to this many bytes.
constexpr std::size_t kLongestShownName = 1 << 20;

struct Resolution {
    fs::path path;
    bool found = false;
    bool ignoring_case = false;
};

Resolution Resolve(const std::vector<std::string>& components, const fs::path& base, ListedFolders* listed)
{
    Resolution result { base, true };
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string& component = components[i];
        if (component.empty()) {
            // "data\" + an empty line names the folder itself.
            continue;
        }
        // No file system holds a longer name: nothing to look up.
        if (component.size() > kLongestName) {
            result.found = false;
        }
        if (result.found && !Exists(result.path / component)) {
            if (auto match = FindIgnoringCase(result.path, component, listed)) {
                result.path /= *match;
                result.ignoring_case = true;
                continue;
            }
            result.found = false;
        }
        result.path /= component;
    }
    if (result.path.empty()) {
        result.path = ".";
    }
    // A name that ends in a separator names a folder ("a.jpg\" is not the
    // file a.jpg): the path keeps it, so that no file opens there.
    const bool names_something = std::any_of(
        components.begin() + 1, components.end(), [](const std::string& part) { return !part.empty(); });
    if (components.size() > 1 && components.back().empty() && names_something) {
        result.path /= "";
    }
    return result;
}

// The CP932 name `cp932_name` as unzip, bsdtar and 7z write the names of a
// zip made on Windows: each of its components read as CP437 (the second byte
// 5C of a two-byte character stays in its component). Nothing when that is
// not found, or reads as the name itself (an ASCII name).
std::optional<DataPathLookup> LookUpAsCp437(
    const std::string& cp932_name, const fs::path& base, ListedFolders* listed)
{
    std::vector<std::string> components = SplitComponents(cp932_name, true);
    bool differs = false;
    for (std::string& component : components) {
        std::string read = Cp437ToUtf8(component);
        differs = differs || read != component;
        component = std::move(read);
    }
    if (!differs) {
        return std::nullopt;
    }
    const Resolution cp437 = Resolve(components, base, listed);
    if (!cp437.found) {
        return std::nullopt;
    }
    return DataPathLookup { cp437.path, true, cp437.ignoring_case, false, true };
}

} // namespace

std::string ShownDataName(std::string_view line, TextEncoding encoding)
{
    const auto decoded = [encoding](const std::string& name) {
        return encoding == TextEncoding::Utf8 ? ValidUtf8(name) : Cp932ToUtf8(name);
    };
    if (line.size() > kLongestShownName) {
        // A scenario line of megabytes: say how long it is instead of
        // copying it into every message.
        return decoded(std::string(kDataFolder) + std::string(line.substr(0, kLongestShownName))) + "… ("
            + std::to_string(line.size()) + " bytes)";
    }
    return decoded(std::string(kDataFolder) + std::string(line));
}

const ListedFolders::Listing& ListedFolders::Listed(const fs::path& folder)
{
    const auto known = listings_.find(folder);
    if (known != listings_.end()) {
        return known->second;
    }
    Listing listing;
    std::error_code error;
    for (fs::directory_iterator entries(folder.empty() ? fs::path(".") : folder, error), end;
         !error && entries != end; entries.increment(error)) {
        listing.names.push_back(entries->path().filename().string());
    }
    // Equal names ignoring case keep the order listed: the first one wins.
    listing.by_folded_name.resize(listing.names.size());
    for (std::size_t i = 0; i < listing.names.size(); ++i) {
        listing.by_folded_name[i] = i;
    }
    std::stable_sort(listing.by_folded_name.begin(), listing.by_folded_name.end(),
        [&names = listing.names](
            std::size_t a, std::size_t b) { return LessIgnoringAsciiCase(names[a], names[b]); });
    return listings_.emplace(folder, std::move(listing)).first->second;
}

std::optional<std::string> ListedFolders::FindIgnoringCase(const fs::path& folder, std::string_view name)
{
    const Listing& listing = Listed(folder);
    const auto match = std::lower_bound(listing.by_folded_name.begin(), listing.by_folded_name.end(), name,
        [&listing](std::size_t entry, std::string_view wanted) {
            return LessIgnoringAsciiCase(listing.names[entry], wanted);
        });
    if (match == listing.by_folded_name.end() || !SameIgnoringAsciiCase(listing.names[*match], name)) {
        return std::nullopt;
    }
    return listing.names[*match];
}

const std::vector<std::string>& ListedFolders::Names(const fs::path& folder)
{
    return Listed(folder).names;
}

DataPathLookup LookUpDataPath(
    std::string_view line, const fs::path& base, TextEncoding encoding, ListedFolders* listed)
{
    if (line.size() > kLongestPath) {
        // Longer than any path the system opens: no lookup can find it, and
        // its start is enough to fail as a missing file would.
        return { base / "data" / std::string(line.substr(0, kLongestPath + 1)), false, false, false };
    }
    const std::string name = std::string(kDataFolder) + std::string(line);
    if (encoding == TextEncoding::Utf8) {
        const Resolution as_written = Resolve(SplitComponents(name, false), base, listed);
        if (!as_written.found) {
            if (const std::optional<std::string> cp932 = Utf8ToCp932(name)) {
                if (const std::optional<DataPathLookup> cp437 = LookUpAsCp437(*cp932, base, listed)) {
                    return *cp437;
                }
            }
        }
        return { as_written.path, as_written.found, as_written.ignoring_case, false };
    }
    // Unpackers on this system write the names as UTF-8; try that form first.
    const std::string utf8_name = Cp932ToUtf8(name);
    const Resolution utf8 = Resolve(SplitComponents(utf8_name, false), base, listed);
    if (utf8.found) {
        return { utf8.path, true, utf8.ignoring_case, utf8_name != name };
    }
    const Resolution raw = Resolve(SplitComponents(name, true), base, listed);
    if (raw.found) {
        return { raw.path, true, raw.ignoring_case, false };
    }
    if (const std::optional<DataPathLookup> cp437 = LookUpAsCp437(name, base, listed)) {
        return *cp437;
    }
    return { utf8.path, false, false, false };
}

fs::path ResolveDataPath(std::string_view line, const fs::path& base, TextEncoding encoding)
{
    return LookUpDataPath(line, base, encoding).path;
}

} // namespace pavo
