#pragma once

#include "music/sampled_sound.h"

#include <cstdint>
#include <string>

namespace pavo {

// Where a WAV file's parts are, found as Windows reads RIFF: chunks in any
// order, each padded to an even size, the first "fmt " and "data" counting.
struct WavLayout {
    std::string fmt; // the fmt chunk's body
    std::string fact; // the fact chunk's body, if any
    std::uint64_t data_at = 0;
    std::uint64_t data_size = 0; // as far as the file holds it
    // The format tag, WAVE_FORMAT_EXTENSIBLE's sub-format for that tag.
    std::uint32_t tag = 0;
};

// Walks the chunks of the open file `fd` of `size` bytes. Throws
// SoundContentError when it is no RIFF WAVE file or lacks a part.
WavLayout ReadWavLayout(int fd, std::uint64_t size);

// MPEG audio held in a WAV file (layers I and II: 0x0050; layer III: 0x0055).
bool HoldsMpeg(const WavLayout& layout);

// What the decoder reads of it: the data alone for MPEG audio, which the
// decoder reads as an MP3 file; otherwise a WAV file of the fmt, fact and data
// chunks in that order, the data read from where the file holds it.
FileView WavView(const WavLayout& layout);

// The name of a format tag the decoder cannot read ("Windows Media Audio"),
// or empty.
std::string WavCodecName(std::uint32_t tag);

} // namespace pavo
