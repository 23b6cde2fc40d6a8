/*
 * Reads pieces of a sound file at given offsets, limited to the size taken once at construction.
 */
#include "music/file_sound_bytes.h"

#include <algorithm>
#include <system_error>

namespace pavo {

FileSoundBytes::FileSoundBytes(const std::filesystem::path& file)
    : stream_(file, std::ios::binary)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // When the size cannot be found it counts as 0, and Read then returns nothing.
    size_ = error ? 0 : size;
}

std::vector<std::uint8_t> FileSoundBytes::Read(std::uint64_t offset, std::size_t count)
{
    if (offset >= size_) {
        return {};
    }
    // With a size of 100, offset 90 and count 50 give 10 bytes.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset)));
    // An earlier short read leaves the fail bit set, which would make seekg fail.
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    if (!stream_) {
        throw SoundContentError("the file cannot be read");
    }
    stream_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(stream_.gcount()));
    return bytes;
}

} // namespace pavo
