#include "music/sound_refusal.h"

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
    // The remaining kinds have no Japanese wording here, so the English reason is shown.
    default:
        return refusal.reason;
    }
}

} // namespace

// The base is built before `refusal_`, so both texts are made from the reason before the move
// takes it.
SoundRefused::SoundRefused(const std::filesystem::path& file, SoundRefusal refusal)
    : MediaDeviceError("音声ファイルを開けません: " + file.string() + " (" + ShownReason(refusal) + ")",
        "not a sound the player can open: " + refusal.reason)
    , refusal_(std::move(refusal))
{
}

} // namespace pavo
