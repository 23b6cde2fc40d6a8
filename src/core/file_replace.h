#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace pavo {

// The byte writer a replace uses (fwrite; tests pass failing ones).
using ByteWriter = std::size_t (*)(const void* data, std::size_t size, std::size_t count, std::FILE* stream);

// Replaces the whole content of the file `name` in the folder open as
// `folder` (a descriptor), so that a failure, or the process being killed,
// at any moment leaves it with either its old content or the new one. True
// when the new content is on disk. Every step works on the folder's
// descriptor: whatever the folder's path names meanwhile, nothing is written
// anywhere else, and no link is followed.
// - The content goes to a new file beside it ("<name>.XXXXXX"), synced, then
//   renamed over it. Two processes may replace the same file at once.
// - The new file keeps the old one's permissions, and its owner and group as
//   far as the user may give them (the group alone when not root).
// - An existing entry that is not a regular file (a link included), or a
//   file the user may not write, is refused and kept as is.
// - When the folder takes no new file (no permission) but the file may be
//   written, the bytes are written into it in place and synced.
bool ReplaceFileContentAt(
    int folder, const std::string& name, std::string_view content, ByteWriter write = &std::fwrite);

// The same for `file`, named by a path whose last component is the file.
bool ReplaceFileContent(
    const std::filesystem::path& file, std::string_view content, ByteWriter write = &std::fwrite);

} // namespace pavo
