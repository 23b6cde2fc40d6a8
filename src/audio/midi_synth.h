#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pavo {

// MIDI through one FluidSynth synthesizer kept for the device's life. The
// General MIDI soundfont is parsed once, on a worker thread that StartLoading
// starts (the program does so while the window is made, for a story with a
// MIDI cue), so a page turn never waits for it; a song asked for before it
// is parsed waits; each song gets a fresh player on that synthesizer. The
// song is heard through the mixer's music hook, in place of the mixer's own
// music, at the level the mixer gives MIDI.
//
// Made after the mixer's output is open (it renders at the output's rate);
// the mixer plays its own music again once Halt() has run.
class MidiSynth {
public:
    MidiSynth();
    ~MidiSynth();
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    // Starts parsing the soundfont on the worker thread, once.
    void StartLoading();
    // Waits for the soundfont (starting to load it if nothing did); empty
    // when it is loaded, otherwise why MIDI cannot sound (in English).
    std::string Ready();

    // Plays `song` (a Standard MIDI File) from its beginning, repeating it at
    // the song's end. Replaces the song that plays. False when the
    // synthesizer cannot play it. With `name`, a file that holds exactly
    // `song` for as long as it plays, the player reads the song from there
    // (at its start and at each repeat) instead of keeping a copy.
    bool Start(std::span<const std::uint8_t> song, const std::string& name = {});
    // Silences the song; the mixer's music plays again. The song's events
    // are freed by the next song's first render (or with the synthesizer).
    void Halt();
    // Ends the song now, where the device's clock says the pass ends; safe
    // from any thread.
    void EndPass();
    // A song is started and has not ended; never waits for the audio
    // thread. On the thread that starts and halts the songs only.
    bool Playing() const;
    // Silences the song and returns what frees the synthesizer (its
    // soundfont is thousands of blocks), to be run once, on any thread, so
    // that closing the device need not wait for it. Only the destructor may
    // be called afterwards.
    std::function<void()> Retire();
    // How loud the songs sound, 0 (silent) to 1 (the mixer's MIDI level);
    // safe from any thread, for the song that plays and those to come.
    void SetVolume(double gain);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The soundfonts to try, in order: SDL_SOUNDFONTS (or what the program set)
// through Mix_GetSoundFonts(), then the General MIDI soundfonts where the
// distributions install them (/usr/share/soundfonts/, /usr/share/sounds/sf2/,
// Debian's defaults).
std::vector<std::string> SoundFontCandidates();

} // namespace pavo
