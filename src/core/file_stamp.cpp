#include "core/file_stamp.h"

#include <sys/stat.h>

namespace pavo {

FileStamp StampOf(const std::filesystem::path& file)
{
    struct stat status { };
    if (::stat(file.c_str(), &status) != 0) {
        return {};
    }
    constexpr std::int64_t kBillion = 1'000'000'000;
    return { true, static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::int64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * kBillion + status.st_mtim.tv_nsec,
        static_cast<std::int64_t>(status.st_ctim.tv_sec) * kBillion + status.st_ctim.tv_nsec };
}

} // namespace pavo
