#pragma once

// The content check of each sound format (one file each), behind
// CheckSoundContent.

#include "music/sound_file_check.h"

#include <cstdint>

namespace pavo {

SoundContent CheckWav(SoundBytes& file);
SoundContent CheckMidi(SoundBytes& file);
SoundContent CheckMp3(SoundBytes& file);
SoundContent CheckOgg(SoundBytes& file);
SoundContent CheckFlac(SoundBytes& file);

// Throws SoundContentError "the content is not <what>" unless `matches`.
void ExpectFormat(bool matches, const char* what);

// Refuses channel counts and sample rates the mixer cannot convert;
// `header` names where the numbers come from ("WAV fmt chunk").
void CheckChannelsAndRate(const char* header, std::uint32_t channels, std::uint32_t rate);

} // namespace pavo
