#pragma once

#include "core/program_errors.h"
#include "music/file_sound_bytes.h"
#include "music/sound_file_check.h"

#include <filesystem>
#include <optional>
#include <string>

namespace pavo {

// Why a sound file cannot be opened: what the music devices (the mixer's
// device and the silent one) throw from Open, and what the story check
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

// A sound file as every music device opens it, its checks passed: the
// format its name gives, what its content holds, and the file, still open,
// for the decoder.
struct OpenedSoundFile {
    SoundFormat format;
    SoundContent content;
    FileSoundBytes file;
};

// Opens `file` with the checks a music device makes before its decoder sees
// it: a sound format by the name, a regular file there, and its content
// (CheckSoundContent, read piece by piece). Throws SoundRefused.
OpenedSoundFile OpenSoundFile(const std::filesystem::path& file);

// OpenSoundFile's checks alone: what the content holds.
SoundContent CheckSoundFile(const std::filesystem::path& file);

// The refusal CheckSoundFile would throw, or none.
std::optional<SoundRefusal> SoundFileRefusal(const std::filesystem::path& file);

} // namespace pavo
