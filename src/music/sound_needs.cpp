#include "music/sound_needs.h"

#include "music/sound_file_check.h"

#include <string>

namespace pavo {

void SoundNeeds::AddCue(std::string_view cue)
{
    if (cue == "on" || cue == "off") {
        return;
    }
    sound = true;
    // The name's extension is ASCII in either encoding of the scenario.
    if (SoundFormatOfName(std::string(cue)) == SoundFormat::Midi) {
        midi = true;
    }
}

} // namespace pavo
