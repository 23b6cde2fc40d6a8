#pragma once

#include "music/sound_file_check.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace pavo {

// A sound file read piece by piece, as the content check reads it; the same
// open file can then go to a decoder (Release), which so decodes the bytes
// that were checked.
class FileSoundBytes final : public SoundBytes {
public:
    explicit FileSoundBytes(const std::filesystem::path& file);
    bool is_open() const { return file_ != nullptr; }
    std::uint64_t Size() const override { return size_; }
    // Throws SoundContentError when the file cannot be read at `offset`.
    std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count) override;
    // The open file, rewound, for the caller to close; nothing is left here.
    std::FILE* Release();

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::uint64_t size_ = 0;
};

} // namespace pavo
