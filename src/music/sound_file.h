#pragma once

#include "music/frame_source.h"
#include "music/midi_check.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace pavo {

// The kinds of sound file a cue may name, by the name's extension.
enum class SoundFormat { Wav, Midi, Mp3, Ogg, Flac };

// The format a file name's extension stands for (case-insensitive), or
// nothing for an extension the player does not play.
std::optional<SoundFormat> SoundFormatOfName(const std::filesystem::path& file);

// Sample rates and channel counts the output converts: a rate of a few hertz
// would make the converter ask for gigabytes.
inline constexpr int kMinSampleRate = 1'000;
inline constexpr int kMaxSampleRate = 384'000;
inline constexpr int kMaxChannels = 8;

// A sound file as the player opened it: a sampled sound decoded as it plays,
// or a MIDI song read whole for the synthesizer.
struct OpenedSound {
    SoundFormat format = SoundFormat::Wav;
    std::unique_ptr<FrameSource> samples; // every format but MIDI
    MidiSong midi; // MIDI
    // Why the player plays it as silence ("the file holds no samples"), or
    // empty when it sounds.
    std::string silence;
};

// Opens `file` as the player opens a cue's sound, and as the story check
// judges it: a format by the name, a regular file opened without waiting,
// then its content through the decoder (libsndfile) or the MIDI reader,
// which must give sound at once. Throws SoundRefused (music/sound_refusal.h)
// with the reason.
OpenedSound OpenSound(const std::filesystem::path& file);

} // namespace pavo
