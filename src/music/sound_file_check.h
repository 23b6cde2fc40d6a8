#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace pavo {

// The sound formats the music device plays.
enum class SoundFormat { Wav, Midi, Mp3, Ogg, Flac };

// The format a file name's extension stands for (case-insensitive), or
// nothing for an extension the device does not play.
std::optional<SoundFormat> SoundFormatOfName(const std::filesystem::path& file);

// The bytes of a sound file do not hold a sound the decoders can play.
class SoundContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A sound file read piece by piece: the check reads only the headers it
// needs, so a large file is never held whole.
class SoundBytes {
public:
    virtual ~SoundBytes() = default;
    virtual std::uint64_t Size() const = 0;
    // Up to `count` bytes from `offset`; fewer only at the end of the file.
    virtual std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count) = 0;
};

// Sound bytes held in memory.
class SoundBytesInMemory final : public SoundBytes {
public:
    explicit SoundBytesInMemory(std::span<const std::uint8_t> bytes)
        : bytes_(bytes)
    {
    }
    std::uint64_t Size() const override { return bytes_.size(); }
    std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count) override;

private:
    std::span<const std::uint8_t> bytes_;
};

// Limits on what a story's sound may ask of the program.
// A MIDI file is read whole (RIFF wrapping included); a larger one is refused.
inline constexpr std::uint64_t kMaxMidiFileBytes = 4 * 1024 * 1024;
// WAV metadata chunks ("LIST", "smpl", "id3 ") that the decoder reads whole.
inline constexpr std::uint32_t kMaxWavMetadataChunkBytes = 1024 * 1024;
// Sample rates and channel counts the mixer converts without trouble.
inline constexpr std::uint32_t kMinSampleRate = 1'000;
inline constexpr std::uint32_t kMaxSampleRate = 384'000;
inline constexpr std::uint32_t kMaxChannels = 8;
// The synthesizer renders a MIDI song in the audio thread while the window
// waits on the same lock, and repeats it without end: a song that holds events
// must last at least kMinMidiSongMs, and no stretch of kMidiWindowMs of it
// (counted from its start) may hold more than kMaxMidiEventsPerWindow events.
// A song of length 0 is never played at all, so it may hold any events.
inline constexpr std::int32_t kMinMidiSongMs = 100;
inline constexpr std::int32_t kMidiWindowMs = 100;
inline constexpr std::size_t kMaxMidiEventsPerWindow = 1'000;

// What a checked sound file holds.
struct SoundContent {
    // The part of the file the decoder gets: all of it, except that a MIDI
    // file wrapped in RIFF ("RMID") is unwrapped to its standard MIDI data.
    std::size_t offset = 0;
    std::size_t size = 0;
    // Known for MIDI, worked out from its events and tempo changes, and for a
    // sound the check finds without samples (0); the decoders report the
    // other lengths.
    std::optional<std::int32_t> length_ms;
    // MIDI only: the standard MIDI data (the part above), read whole.
    std::vector<std::uint8_t> midi;
};

// Checks that a `format` file holds a sound the decoders can play: its
// headers, and every field a decoder trusts (divides by, allocates or reads
// by). MIDI is read in full, because the synthesizer accepts broken MIDI data
// at load and only fails (or loops without end) once it plays.
// Throws SoundContentError with the reason.
SoundContent CheckSoundContent(SoundFormat format, SoundBytes& file);
SoundContent CheckSoundContent(SoundFormat format, std::span<const std::uint8_t> bytes);

} // namespace pavo
