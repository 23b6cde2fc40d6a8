#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>

namespace pavo {

// The sound formats the music device plays.
enum class SoundFormat { Wav, Midi, Mp3, Ogg, Flac };

// The format a file name's extension stands for (case-insensitive), or
// nothing for an extension the device does not play.
std::optional<SoundFormat> SoundFormatOfName(const std::filesystem::path& file);

// The bytes of a sound file do not hold a sound of the expected format.
class SoundContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a checked sound file holds.
struct SoundContent {
    // The part of the file the decoder gets: all of it, except that a MIDI
    // file wrapped in RIFF ("RMID") is unwrapped to its standard MIDI data.
    std::size_t offset = 0;
    std::size_t size = 0;
    // Known for MIDI, worked out from its events and tempo changes, and for a
    // WAV file without samples (0); the decoders report the other lengths.
    std::optional<std::int32_t> length_ms;
};

// Checks that `bytes` begin the way a `format` file does. MIDI is read in
// full, because the synthesizer accepts broken MIDI data at load and only
// fails (or loops without end) once it plays. Throws SoundContentError.
SoundContent CheckSoundContent(SoundFormat format, std::span<const std::uint8_t> bytes);

} // namespace pavo
