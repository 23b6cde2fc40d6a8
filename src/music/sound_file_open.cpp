/*
 * Takes a path through checks of its name, its presence, its opening and its content, and turns a
 * refusal into a MediaDeviceError naming the file. The first step that fails supplies the reason.
 */
#include "music/sound_file_open.h"

#include "music/file_sound_bytes.h"

namespace pavo {

MediaDeviceError SoundOpenError(
    const std::filesystem::path& file, const std::string& reason, const std::string& shown_reason)
{
    return MediaDeviceError("音声ファイルを開けません: " + file.string() + " (" + shown_reason + ")",
        "not a sound the player can open: " + reason);
}

MediaDeviceError SoundOpenError(const std::filesystem::path& file, const std::string& reason)
{
    return SoundOpenError(file, reason, reason);
}

SoundFormat CheckSoundFileName(const std::filesystem::path& file)
{
    const std::optional<SoundFormat> format = SoundFormatOfName(file);
    if (!format) {
        throw SoundOpenError(file,
            "the file name's extension is none of .wav .mid .midi .rmi .mp3 .ogg .flac",
            "再生できない種類のファイルです");
    }
    // With an error_code, a failed lookup returns false instead of throwing, so it ends in the
    // same refusal as a folder does.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        throw SoundOpenError(file, "the file is missing", "ファイルがありません");
    }
    return *format;
}

SoundContent CheckSoundFile(const std::filesystem::path& file)
{
    const SoundFormat format = CheckSoundFileName(file);
    FileSoundBytes bytes(file);
    if (!bytes.is_open()) {
        throw SoundOpenError(file, "the file cannot be read");
    }
    // Only SoundContentError is translated; any other exception leaves unchanged.
    try {
        return CheckSoundContent(format, bytes);
    } catch (const SoundContentError& error) {
        throw SoundOpenError(file, error.what());
    }
}

} // namespace pavo
