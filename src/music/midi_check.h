#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pavo {

// A MIDI song as the synthesizer gets it.
struct MidiSong {
    std::vector<std::uint8_t> smf; // the standard MIDI data (an RMID file's, unwrapped)
    // Worked out from its events and tempo changes as the synthesizer plays
    // them; 0 for a song that ends where it starts.
    std::int32_t length_ms = 0;
    bool has_notes = false; // a Note On that sounds
};

// A MIDI file is read whole (RIFF wrapping included); a larger one is refused.
inline constexpr std::uint64_t kMaxMidiFileBytes = 4 * 1024 * 1024;
// The synthesizer renders a MIDI song in the audio thread and repeats it
// without end: no stretch of kMidiWindowMs of it (counted from its start)
// may hold more than kMaxMidiEventsPerWindow events, and a song shorter than
// the window counts as often as it repeats there, each pass lasting at least
// kMinPassMs (the device's shortest pass, the loop timer's tick).
inline constexpr std::int32_t kMidiWindowMs = 100;
inline constexpr std::size_t kMaxMidiEventsPerWindow = 1'000;
inline constexpr std::int32_t kMinPassMs = 10;

// Reads a MIDI file's bytes the way the synthesizer (FluidSynth) will, so
// that everything it would refuse while playing, or hang on, is refused
// here, before playing. Throws SoundContentError with the reason.
MidiSong CheckMidiSong(std::vector<std::uint8_t> file);

} // namespace pavo
