#include "music/sound_refusal.h"

#include <system_error>
#include <utility>

namespace pavo {
namespace {

std::string ShownReason(const SoundRefusal& refusal)
{
    switch (refusal.kind) {
    case SoundRefusal::Kind::Unsupported:
        return "再生できない種類のファイルです";
    case SoundRefusal::Kind::Missing:
    case SoundRefusal::Kind::NotAFile:
        return "ファイルがありません";
    default:
        return refusal.reason;
    }
}

} // namespace

SoundRefused::SoundRefused(const std::filesystem::path& file, SoundRefusal refusal)
    : MediaDeviceError("音声ファイルを開けません: " + file.string() + " (" + ShownReason(refusal) + ")",
        "not a sound the player can open: " + refusal.reason)
    , refusal_(std::move(refusal))
{
}

OpenedSoundFile OpenSoundFile(const std::filesystem::path& file)
{
    const std::optional<SoundFormat> format = SoundFormatOfName(file);
    if (!format) {
        throw SoundRefused(file,
            { SoundRefusal::Kind::Unsupported,
                "the file name's extension is none of .wav .mid .midi .rmi .mp3 .ogg .flac" });
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status)) {
        throw SoundRefused(file, { SoundRefusal::Kind::Missing, "the file is missing" });
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw SoundRefused(file, { SoundRefusal::Kind::NotAFile, "the name is not a file" });
    }
    FileSoundBytes bytes(file);
    if (!bytes.is_open()) {
        throw SoundRefused(file, { SoundRefusal::Kind::Unreadable, "the file cannot be read" });
    }
    try {
        SoundContent content = CheckSoundContent(*format, bytes);
        return { *format, std::move(content), std::move(bytes) };
    } catch (const SoundContentError& error) {
        throw SoundRefused(file, { SoundRefusal::Kind::Content, error.what() });
    }
}

SoundContent CheckSoundFile(const std::filesystem::path& file)
{
    return OpenSoundFile(file).content;
}

std::optional<SoundRefusal> SoundFileRefusal(const std::filesystem::path& file)
{
    try {
        CheckSoundFile(file);
    } catch (const SoundRefused& refused) {
        return refused.refusal();
    }
    return std::nullopt;
}

} // namespace pavo
