#pragma once

#include "music/frame_source.h"
#include "music/midi_check.h"

#include <memory>
#include <string>
#include <vector>

namespace pavo {

// MIDI through one FluidSynth synthesizer kept for the device's life, in GS
// mode (bank selects and drum kits as Windows' GS sound set takes them). The
// General MIDI soundfont is parsed once, by the first MIDI cue (about 12 ms
// for a 6 MB soundfont, its samples read only as songs need them).
class MidiSynth {
public:
    // Renders at `sample_rate`, the output's.
    explicit MidiSynth(int sample_rate);
    ~MidiSynth();
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    // Loads the soundfont, the first time; empty when it is loaded,
    // otherwise why MIDI cannot sound (in English).
    std::string Ready();

    // `song` from its beginning on the synthesizer (which must be Ready),
    // stereo at the output's rate, one pass its length; the synthesizer's
    // player repeats the song by itself, so a pass follows the one before
    // without a gap. One song plays at a time: the source made last. Null
    // when the synthesizer cannot play it.
    std::unique_ptr<FrameSource> Play(const MidiSong& song);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The soundfonts to try, in order: SDL_SOUNDFONTS, FluidSynth's own default
// soundfont, then the General MIDI soundfonts in soundfonts/, sounds/sf2/ and
// sounds/sf3/ under each $XDG_DATA_DIRS folder, fuller sets first.
std::vector<std::string> SoundFontCandidates();

} // namespace pavo
