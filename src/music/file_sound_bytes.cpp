#include "music/file_sound_bytes.h"

#include <algorithm>
#include <sys/stat.h>
#include <sys/types.h>

namespace pavo {

FileSoundBytes::FileSoundBytes(const std::filesystem::path& file)
    : file_(std::fopen(file.c_str(), "rbe"))
{
    struct stat status { };
    if (file_ && fstat(fileno(file_.get()), &status) == 0) {
        size_ = static_cast<std::uint64_t>(status.st_size);
    }
}

std::vector<std::uint8_t> FileSoundBytes::Read(std::uint64_t offset, std::size_t count)
{
    if (offset >= size_) {
        return {};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset)));
    if (fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) != 0) {
        throw SoundContentError("the file cannot be read");
    }
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file_.get()));
    return bytes;
}

std::FILE* FileSoundBytes::Release()
{
    if (file_) {
        std::rewind(file_.get());
    }
    size_ = 0;
    return file_.release();
}

} // namespace pavo
