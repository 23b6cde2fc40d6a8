#pragma once

#include "core/file_replace.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pavo {

// The bookmark file holds seven digits and nothing else: the page as four
// digits, then the image-change counter as three ("0012003" is page 12,
// counter 3).

struct BookmarkFields {
    std::int32_t PageNo = 0;
    std::int32_t SwapCount = 0;
};

// The file content for a position, or nothing when the page does not fit in
// four digits. Only the counter's parity matters, so it is stored as a number
// from 0 to 999 with the same parity.
std::optional<std::string> FormatBookmark(std::int32_t page, std::int32_t swap_count);

// Reads the page from bytes 0 to 3 and the counter from bytes 4 to 6, each
// field on its own bytes: leading white space, one sign, then digits up to
// the first other byte. A field without digits, or past the end, is 0.
BookmarkFields ParseBookmark(std::string_view content);
std::int32_t ParseBookmarkField(std::string_view field);

// The first seven bytes of the file, or nothing when it cannot be read.
std::optional<std::string> ReadBookmarkFile(const std::filesystem::path& file);

// Replaces the bookmark `file` with `content` (ReplaceFileContent), so a
// failure never loses the old bookmark. A symbolic link stays: the file it
// leads to is replaced, in its folder, when that file lies in the bookmark's
// own folder or below it; a link that leads out of it is refused (false) and
// nothing is written. `write` is the byte writer (fwrite; tests pass failing
// ones).
bool WriteBookmarkFile(
    const std::filesystem::path& file, std::string_view content, ByteWriter write = &std::fwrite);

} // namespace pavo
