#pragma once

#include <string_view>

namespace pavo {

// What a story's sound cues need of the audio stack: the music device for
// any sound file, the MIDI synthesizer and its soundfont for a MIDI file.
struct SoundNeeds {
    bool sound = false;
    bool midi = false;

    // Adds what the cue `cue` (as the scenario has it) needs: the keywords
    // "on" and "off" need nothing, anything else names a sound file.
    void AddCue(std::string_view cue);
};

} // namespace pavo
