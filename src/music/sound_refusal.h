#pragma once

#include "core/program_errors.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace pavo {

// The bytes of a sound file hold no sound the player can play.
class SoundContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Why a sound file cannot be opened: what the music devices throw from Open
// (OpenSound), and what the story check reports.
struct SoundRefusal {
    enum class Kind {
        Unsupported, // the name's extension is no format the player plays
        Missing, // nothing of that name
        NotAFile, // a folder or another non-regular file of that name
        Unreadable, // the file cannot be read
        Content, // the decoder or the MIDI reader refuses its content (SoundContentError)
        Decoder, // the device cannot play it (no synthesizer for MIDI)
    };
    Kind kind;
    std::string reason; // English, without the file

    bool operator==(const SoundRefusal&) const = default;
};

// The refusal as an error of the music device: the text names the file and
// the reason (in Japanese where it has a Japanese wording), the detail the
// reason.
class SoundRefused : public MediaDeviceError {
public:
    SoundRefused(const std::filesystem::path& file, SoundRefusal refusal);
    const SoundRefusal& refusal() const { return refusal_; }

private:
    SoundRefusal refusal_;
};

} // namespace pavo
