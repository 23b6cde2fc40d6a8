#pragma once

#include "core/program_errors.h"
#include "music/sound_file_check.h"

#include <filesystem>
#include <string>

namespace pavo {

// What a music device says when a file cannot be opened as sound: the text
// names the file and the reason, in Japanese where the reason has a Japanese
// wording; the English detail leaves the file to the caller.
MediaDeviceError SoundOpenError(
    const std::filesystem::path& file, const std::string& reason, const std::string& shown_reason);
MediaDeviceError SoundOpenError(const std::filesystem::path& file, const std::string& reason);

// The checks a music device makes on a file before it reads it: a sound
// format by the name, and a regular file there. Returns the format; throws
// SoundOpenError otherwise.
SoundFormat CheckSoundFileName(const std::filesystem::path& file);

// Every check a music device makes before its decoder sees the file: the
// name, the file, and its content (CheckSoundContent, read piece by piece).
// Throws SoundOpenError.
SoundContent CheckSoundFile(const std::filesystem::path& file);

} // namespace pavo
