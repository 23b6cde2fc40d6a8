#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pavo {

// Finds where a JPEG file's data ends: just past the end-of-image marker that
// the decoder stops at. It walks the file as libjpeg does: marker segments by
// their length, scan data up to the next marker that is not a restart, bytes
// between markers skipped. Fed the file's bytes as they arrive.
class JpegEndScanner {
public:
    // `bytes` are the file's first `size` bytes, the same ones on every call
    // and more with each. The offset just past the end-of-image marker once
    // it is among them; nothing while it is not, or when the bytes do not
    // start as a JPEG file (all of them are then its data).
    std::optional<std::size_t> Scan(const std::uint8_t* bytes, std::size_t size);

private:
    enum class State { Start, Marker, ScanData, NotJpeg };
    State state_ = State::Start;
    std::size_t at_ = 0;
};

// The bytes of a picture file as the decoder needs them: the file up to its
// end-of-image marker (nothing after it is read), at most the size the file
// system reports and at most JpegPicture::kMaxFileBytes, else
// FileTooLargeError; FileOpenError (naming `shown_name`) when it cannot be
// read. Once `*cancel` is set, gives up between two reads with
// DecodeCancelled.
std::vector<std::uint8_t> ReadJpegFile(const std::filesystem::path& file, const std::string& shown_name,
    const std::atomic<bool>* cancel = nullptr);

} // namespace pavo
