#pragma once

#include "music/sound_file_check.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace pavo {

// A sound file read piece by piece through a file stream, as the content
// check reads it.
class FileSoundBytes final : public SoundBytes {
public:
    explicit FileSoundBytes(const std::filesystem::path& file);
    bool is_open() const { return stream_.is_open(); }
    std::uint64_t Size() const override { return size_; }
    // Throws SoundContentError when the file cannot be read at `offset`.
    std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count) override;

private:
    std::ifstream stream_;
    std::uint64_t size_ = 0;
};

} // namespace pavo
