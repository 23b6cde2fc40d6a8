#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace pavo {

// The byte writer a replace uses (fwrite; tests pass failing ones).
using ByteWriter = std::size_t (*)(const void* data, std::size_t size, std::size_t count, std::FILE* stream);

// Replaces the whole content of `file` so that a failure, or the process
// being killed, at any moment leaves it with either its old content or the
// new one. True when the new content is on disk.
// - The content goes to a new file beside `file` ("<file>.XXXXXX"), synced,
//   then renamed over it. Two processes may replace the same file at once.
// - The new file keeps the old one's permissions, and its owner and group as
//   far as the user may give them (the group alone when not root).
// - An existing file that is not a regular file, or that the user may not
//   write, is refused and kept as is.
// - When the folder takes no new file (no permission) but the file may be
//   written, the bytes are written into it in place and synced.
// `file` is taken as it is: whoever calls this follows symbolic links first.
bool ReplaceFileContent(
    const std::filesystem::path& file, std::string_view content, ByteWriter write = &std::fwrite);

} // namespace pavo
