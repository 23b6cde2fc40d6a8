#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pavo {

// MIDI through one FluidSynth synthesizer kept for the device's life. The
// General MIDI soundfont is parsed once, by the first MIDI cue (about 12 ms
// for a 6 MB soundfont, its samples read only as songs need them); each song
// gets a fresh player on that synthesizer. The song is heard through the
// mixer's music hook, in place of the mixer's own music, at the level the
// mixer gives MIDI.
//
// Made after the mixer's output is open (it renders at the output's rate);
// the mixer plays its own music again once Halt() has run.
class MidiSynth {
public:
    MidiSynth();
    ~MidiSynth();
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    // Loads the soundfont, the first time; empty when it is loaded,
    // otherwise why MIDI cannot sound (in English).
    std::string Ready();

    // Plays `song` (a Standard MIDI File, copied) from its beginning,
    // repeating it at the song's end. Replaces the song that plays. False
    // when the synthesizer cannot play it.
    bool Start(std::span<const std::uint8_t> song);
    // Silences the song and frees it; the mixer's music plays again.
    void Halt();
    // Ends the song now, where the device's clock says the pass ends; safe
    // from any thread.
    void EndPass();
    // A song is started and has not ended; never waits for the audio
    // thread. On the thread that starts and halts the songs only.
    bool Playing() const;
    // How loud the songs sound, 0 (silent) to 1 (the mixer's MIDI level);
    // safe from any thread, for the song that plays and those to come.
    void SetVolume(double gain);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The soundfonts to try, in order: SDL_SOUNDFONTS (or what the program set)
// through Mix_GetSoundFonts(), then the General MIDI soundfonts where the
// distributions install them under each folder of $XDG_DATA_DIRS
// (soundfonts/, sounds/sf2/, Debian's defaults), then FluidSynth's own
// default soundfont.
std::vector<std::string> SoundFontCandidates();

} // namespace pavo
