#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pavo {

// Story files are named the Windows way: "data\" followed by a scenario line,
// in CP932, relative to the story folder, on a file system that ignores
// case. These turn such a name into a path on this machine.

// The name as the user should read it ("data\" + line, decoded to UTF-8).
std::string ShownDataName(std::string_view line_cp932);

// Resolves "data\" + `line_cp932` below `base`. Backslashes and slashes both
// separate folders. The name decoded to UTF-8 is tried first, then the raw
// bytes; a component that does not exist as written is looked up in its folder
// ignoring ASCII case. Components that cannot be found are kept as written,
// so the result names where the file would be. A name that ends in a
// separator keeps it ("a.jpg\" resolves to ".../data/a.jpg/"), so it opens
// only as a folder, never as the file a.jpg.
std::filesystem::path ResolveDataPath(std::string_view line_cp932, const std::filesystem::path& base);

} // namespace pavo
