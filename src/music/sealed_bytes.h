#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pavo {

// Bytes held once and never changed, in a sealed memory file where the
// system has them (Linux's memfd), which another reader in the program can
// open by name instead of being handed a copy: the synthesizer's player
// copies every song it is given in memory, but reads one named by a file
// whole and lets go of it once parsed. Without a memory file the bytes stay
// in the program's own memory and have no name.
class SealedBytes {
public:
    // Takes `bytes`; their memory is freed once they are sealed.
    static std::shared_ptr<const SealedBytes> Seal(std::vector<std::uint8_t> bytes);
    ~SealedBytes();
    SealedBytes(const SealedBytes&) = delete;
    SealedBytes& operator=(const SealedBytes&) = delete;

    std::span<const std::uint8_t> bytes() const { return bytes_; }
    // The name that opens them for reading while this lives; empty when
    // they are not in a memory file.
    const std::string& name() const { return name_; }

private:
    SealedBytes() = default;

    std::vector<std::uint8_t> kept_; // without a memory file
    int fd_ = -1;
    void* mapped_ = nullptr;
    std::span<const std::uint8_t> bytes_;
    std::string name_;
};

} // namespace pavo
