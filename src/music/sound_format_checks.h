#pragma once

// The content check of each sound format (one file each), behind
// CheckSoundContent.

#include "music/sound_file_check.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pavo {

SoundContent CheckWav(SoundBytes& file);
SoundContent CheckMidi(SoundBytes& file);
SoundContent CheckMp3(SoundBytes& file);
SoundContent CheckOgg(SoundBytes& file);
SoundContent CheckFlac(SoundBytes& file);

// Refuses an ID3v2 tag (from its first byte to the end of `tag`) whose
// title, artist, album or copyright frame the mixer's tag reader would read
// past its frame buffer: one of 1024 bytes or more, or UTF-8 text without a
// zero byte before the buffer's end. MP3 files start with such tags, WAV
// files hold them in "id3 " chunks.
void CheckId3v2TextFrames(SoundBytes& tag);

// Throws SoundContentError "the file is empty" for a file of no bytes.
void ExpectNotEmpty(const SoundBytes& file);

// Throws SoundContentError "the content is not <what>" unless `matches`.
void ExpectFormat(bool matches, const char* what);

// Refuses channel counts and sample rates the mixer cannot convert;
// `header` names where the numbers come from ("WAV fmt chunk").
void CheckChannelsAndRate(const char* header, std::uint32_t channels, std::uint32_t rate);

} // namespace pavo
