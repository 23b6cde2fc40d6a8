#pragma once

#include "core/program_errors.h"
#include "music/sound_file_check.h"

#include <filesystem>
#include <optional>
#include <string>

namespace pavo {

// Why a sound file cannot be opened: what the music devices (the program's
// stand-in and the mixer's device) throw from Open, and what the story check
// reports.
struct SoundRefusal {
    enum class Kind {
        Unsupported, // the name's extension is no format the device plays
        Missing, // nothing of that name
        NotAFile, // a folder or another non-regular file of that name
        Unreadable, // the file cannot be read
        Content, // the content check refuses it (SoundContentError)
        Decoder, // the mixer's decoder or the synthesizer refuses it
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

// The checks a music device makes on a file before it reads it: a sound
// format by the name, and a regular file there. Returns the format; throws
// SoundRefused otherwise.
SoundFormat CheckSoundFileName(const std::filesystem::path& file);

// The checks a music device makes before its decoder sees the file: the
// name, the file, and its content (CheckSoundContent, read piece by piece).
// Throws SoundRefused.
SoundContent CheckSoundFile(const std::filesystem::path& file);

// The refusal CheckSoundFile would throw, or none.
std::optional<SoundRefusal> SoundFileRefusal(const std::filesystem::path& file);

} // namespace pavo
