#pragma once

// The content check of each sound format (one file each), behind
// CheckSoundContent.

#include "music/sound_file_check.h"

#include <atomic>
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

// A MIDI file read whole, as the check reads it: refuses an empty file and
// one larger than kMaxMidiFileBytes.
std::vector<std::uint8_t> ReadMidiFile(SoundBytes& file);

// What the check finds in a MIDI file read whole (RIFF wrapping included).
struct MidiSong {
    // The standard MIDI data the synthesizer gets.
    std::size_t offset = 0;
    std::size_t size = 0;
    std::int32_t length_ms = 0;
};
// What a MIDI check throws when it is given up.
struct MidiCheckGivenUp { };

// Checks a MIDI file read whole; throws SoundContentError with the reason.
// A check of another thread's is given up, now and then, once `give_up`
// is set (MidiCheckGivenUp).
MidiSong CheckMidiSong(std::span<const std::uint8_t> file, const std::atomic<bool>* give_up = nullptr);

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
