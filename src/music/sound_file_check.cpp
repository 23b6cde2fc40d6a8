/*
 * Leads from a file name to a format and from a format to its content check, with shared helpers
 * that refuse bad values by throwing SoundContentError. The format checks pull the bytes they need
 * through SoundBytes, so a file on disk and a span in memory take the same path.
 */
#include "music/sound_file_check.h"

#include "core/ascii_case.h"
#include "music/sound_format_checks.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pavo {

void ExpectNotEmpty(const SoundBytes& file)
{
    if (file.Size() == 0)
        throw SoundContentError("the file is empty");
}

void ExpectFormat(bool matches, const char* what)
{
    if (!matches)
        throw SoundContentError(std::string("the content is not ") + what);
}

void CheckChannelsAndRate(const char* header, std::uint32_t channels, std::uint32_t rate)
{
    if (channels == 0 || channels > kMaxChannels)
        throw SoundContentError(std::string(header) + " says " + std::to_string(channels) + " channels; 1 to "
            + std::to_string(kMaxChannels) + " can be played");
    if (rate < kMinSampleRate || rate > kMaxSampleRate)
        throw SoundContentError(std::string(header) + " says a sample rate of " + std::to_string(rate)
            + " Hz; " + std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate)
            + " Hz can be played");
}

std::vector<std::uint8_t> SoundBytesInMemory::Read(std::uint64_t offset, std::size_t count)
{
    // Compared in 64 bits before the narrowing below, so an offset too large for size_t gives an
    // empty result, not a wrapped position.
    if (offset >= bytes_.size())
        return {};
    const std::size_t from = static_cast<std::size_t>(offset);
    // Clamping to what is left also keeps the sum from overflowing: 10 bytes, offset 8 and count
    // 12 give the range 8 to 10.
    const std::size_t to = from + std::min(count, bytes_.size() - from);
    return { bytes_.begin() + static_cast<std::ptrdiff_t>(from),
        bytes_.begin() + static_cast<std::ptrdiff_t>(to) };
}

std::optional<SoundFormat> SoundFormatOfName(const std::filesystem::path& file)
{
    // Only the part from the last dot counts: "A.MID" becomes ".mid", while "a.mid.txt" gives
    // ".txt" and no format.
    const std::string extension = AsciiLowered(file.extension().string());
    if (extension == ".wav")
        return SoundFormat::Wav;
    if (extension == ".mid" || extension == ".midi" || extension == ".rmi")
        return SoundFormat::Midi;
    if (extension == ".mp3")
        return SoundFormat::Mp3;
    if (extension == ".ogg")
        return SoundFormat::Ogg;
    if (extension == ".flac")
        return SoundFormat::Flac;
    return std::nullopt;
}

SoundContent CheckSoundContent(SoundFormat format, SoundBytes& file)
{
    // Comes before the switch so that an empty file gets the same reason whatever its format.
    ExpectNotEmpty(file);
    switch (format) {
    case SoundFormat::Wav:
        return CheckWav(file);
    case SoundFormat::Midi:
        return CheckMidi(file);
    case SoundFormat::Mp3:
        return CheckMp3(file);
    case SoundFormat::Ogg:
        return CheckOgg(file);
    case SoundFormat::Flac:
        return CheckFlac(file);
    }
    // Reached only if `format` holds a value outside the enumerators, since every case above
    // returns.
    throw SoundContentError("the file is of a kind that cannot be played");
}

SoundContent CheckSoundContent(SoundFormat format, std::span<const std::uint8_t> bytes)
{
    // The wrapper borrows the span, so the caller's bytes must stay alive until the check returns.
    SoundBytesInMemory file(bytes);
    return CheckSoundContent(format, file);
}

} // namespace pavo
