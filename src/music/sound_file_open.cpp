#include "music/sound_file_open.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace pavo {
namespace {

// A sound file read piece by piece through a file stream.
class FileSoundBytes final : public SoundBytes {
public:
    explicit FileSoundBytes(const std::filesystem::path& file)
        : stream_(file, std::ios::binary)
    {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        size_ = error ? 0 : size;
    }
    bool is_open() const { return stream_.is_open(); }
    std::uint64_t Size() const override { return size_; }
    std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count) override
    {
        if (offset >= size_) {
            return {};
        }
        std::vector<std::uint8_t> bytes(
            static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset)));
        stream_.clear();
        stream_.seekg(static_cast<std::streamoff>(offset));
        if (!stream_) {
            throw SoundContentError("the file cannot be read");
        }
        stream_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(stream_.gcount()));
        return bytes;
    }

private:
    std::ifstream stream_;
    std::uint64_t size_ = 0;
};

} // namespace

MediaDeviceError SoundOpenError(
    const std::filesystem::path& file, const std::string& reason, const std::string& shown_reason)
{
    return MediaDeviceError("音声ファイルを開けません: " + file.string() + " (" + shown_reason + ")",
        "not a sound the player can open: " + reason);
}

MediaDeviceError SoundOpenError(const std::filesystem::path& file, const std::string& reason)
{
    return SoundOpenError(file, reason, reason);
}

SoundFormat CheckSoundFileName(const std::filesystem::path& file)
{
    const std::optional<SoundFormat> format = SoundFormatOfName(file);
    if (!format) {
        throw SoundOpenError(file,
            "the file name's extension is none of .wav .mid .midi .rmi .mp3 .ogg .flac",
            "再生できない種類のファイルです");
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        throw SoundOpenError(file, "the file is missing", "ファイルがありません");
    }
    return *format;
}

SoundContent CheckSoundFile(const std::filesystem::path& file)
{
    const SoundFormat format = CheckSoundFileName(file);
    FileSoundBytes bytes(file);
    if (!bytes.is_open()) {
        throw SoundOpenError(file, "the file cannot be read");
    }
    try {
        return CheckSoundContent(format, bytes);
    } catch (const SoundContentError& error) {
        throw SoundOpenError(file, error.what());
    }
}

} // namespace pavo
