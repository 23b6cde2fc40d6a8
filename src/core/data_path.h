#pragma once

#include "core/text_encoding.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pavo {

// Story files are named the Windows way: "data\" followed by a scenario line,
// in the scenario's encoding (CP932 unless the scenario is UTF-8), relative
// to the story folder, on a file system that ignores case. These turn such a
// name into a path on this machine.

// The name as the user should read it ("data\" + line, decoded to UTF-8).
std::string ShownDataName(std::string_view line, TextEncoding encoding = TextEncoding::Cp932);

// Resolves "data\" + `line` below `base`. Backslashes and slashes both
// separate folders. For CP932 the name decoded to UTF-8 is tried first, then
// the raw bytes; a UTF-8 name is tried as it is. A component that does not
// exist as written is looked up in its folder ignoring ASCII case. A name not
// found so is looked for as the CP437 reading of its CP932 bytes, which is
// what unzip, bsdtar and 7z write for a zip made on Windows.
// Components that cannot be found are kept as written, so the result names
// where the file would be. A name that ends in a separator keeps it ("a.jpg\"
// resolves to ".../data/a.jpg/"), so it opens only as a folder, never as the
// file a.jpg.
std::filesystem::path ResolveDataPath(
    std::string_view line, const std::filesystem::path& base, TextEncoding encoding = TextEncoding::Cp932);

// How ResolveDataPath found a name, for telling story writers about names
// that work here only thanks to its leniency.
struct DataPathLookup {
    std::filesystem::path path; // what ResolveDataPath returns
    bool found = false; // every component exists
    bool ignoring_case = false; // some component exists only in another letter case
    // Found only under the UTF-8 form of a CP932 name whose bytes differ
    // from it (a name with non-ASCII characters, unpacked as UTF-8).
    bool converted = false;
    // Found only as the CP437 reading of its CP932 name: the story came in a
    // zip made on Windows and was unpacked without telling the unpacker
    // CP932.
    bool read_as_cp437 = false;
};

// The entries of folders, each folder read once: a caller that looks up many
// names (the story check) passes one to LookUpDataPath, so that a name found
// only ignoring case, or not at all, costs no further listing of its folder.
class ListedFolders {
public:
    // The entry of `folder` whose name equals `name` ignoring ASCII case.
    std::optional<std::string> FindIgnoringCase(const std::filesystem::path& folder, std::string_view name);
    // The names of `folder`'s entries in the order listed; none when it
    // cannot be listed.
    const std::vector<std::string>& Names(const std::filesystem::path& folder);

private:
    struct Listing {
        std::vector<std::string> names;
        // The entries in the order of their names ignoring case.
        std::vector<std::size_t> by_folded_name;
    };
    const Listing& Listed(const std::filesystem::path& folder);

    std::map<std::filesystem::path, Listing> listings_;
};

// Without `listed`, each folder is read anew whenever a name is not found in
// it as written.
DataPathLookup LookUpDataPath(std::string_view line, const std::filesystem::path& base,
    TextEncoding encoding = TextEncoding::Cp932, ListedFolders* listed = nullptr);

} // namespace pavo
