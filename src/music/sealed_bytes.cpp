/*
 * Puts the bytes in a memory file, seals it and maps it for reading; if a step fails, the bytes
 * stay in an ordinary vector. Either way bytes() shows them, and only the sealed form has a name.
 */
#include "music/sealed_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace pavo {
namespace {

// Writes all of `bytes` to `fd`.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes)
{
    // One write may take only part: after 5 of 8 bytes, the loop goes on with the other 3.
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

std::shared_ptr<const SealedBytes> SealedBytes::Seal(std::vector<std::uint8_t> bytes)
{
    std::shared_ptr<SealedBytes> sealed(new SealedBytes);
    const int fd = memfd_create("pavolinde-song", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd >= 0) {
        sealed->fd_ = fd;
        // Sealed against every change, the bytes the program checked are the
        // bytes any reader reads by the name.
        void* mapped = nullptr;
        // The order matters: F_SEAL_WRITE refuses later writes, so the content goes in first.
        // Empty input skips all this, as a mapping cannot have length 0.
        if (!bytes.empty() && WriteAll(fd, bytes)
            && fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0
            && (mapped = mmap(nullptr, bytes.size(), PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0))
                != MAP_FAILED) {
            const std::string name = "/proc/self/fd/" + std::to_string(fd);
            if (access(name.c_str(), R_OK) == 0) {
                sealed->mapped_ = mapped;
                sealed->bytes_ = { static_cast<const std::uint8_t*>(mapped), bytes.size() };
                sealed->name_ = name;
                return sealed;
            }
            // mapped_ is not set yet, so the destructor would not undo this mapping.
            munmap(mapped, bytes.size());
        }
        close(fd);
        // Keeps the destructor from closing the descriptor again.
        sealed->fd_ = -1;
    }
    sealed->kept_ = std::move(bytes);
    sealed->bytes_ = sealed->kept_;
    return sealed;
}

SealedBytes::~SealedBytes()
{
    if (mapped_ != nullptr) {
        munmap(mapped_, bytes_.size());
    }
    if (fd_ >= 0) {
        close(fd_);
    }
}

} // namespace pavo
