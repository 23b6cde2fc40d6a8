#pragma once

#include <cstdint>
#include <filesystem>

namespace pavo {

// What a file is on disk at one moment, as far as telling a change needs:
// written in place (its size, modification or change time), replaced by
// another file renamed over it (as editors save: another inode), made or
// removed.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of `file`, links followed; a file that cannot be looked at has
// the stamp of none.
FileStamp StampOf(const std::filesystem::path& file);

} // namespace pavo
