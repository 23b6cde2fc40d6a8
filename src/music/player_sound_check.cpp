/*
 * Makes one device when constructed and opens each file on it in turn, turning what Open throws
 * into a refusal.
 */
#include "music/player_sound_check.h"

#include "music/audio_module_loader.h"
#include "music/silent_media_device.h"

#include <cstdlib>
#include <exception>

namespace pavo {

PlayerSoundCheck::PlayerSoundCheck(const std::vector<std::filesystem::path>& module_places)
{
    const LoadedAudioModule loaded = LoadAudioModuleFrom(module_places);
    if (loaded.module == nullptr) {
        why_no_module_ = loaded.why_not;
    } else {
        // Nothing is heard: the device writes to SDL's silent output.
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // A device that cannot be made is treated like a missing module: the reason is kept and
        // the silent device below takes its place.
        try {
            device_ = loaded.module->make_device();
        } catch (const std::exception& error) {
            why_no_module_ = std::string("its device cannot be made: ") + error.what();
        }
    }
    if (!device_) {
        device_ = std::make_unique<SilentMediaDevice>();
    }
}

PlayerSoundCheck::~PlayerSoundCheck() = default;

std::optional<SoundRefusal> PlayerSoundCheck::Refusal(const std::filesystem::path& file)
{
    // A SoundRefused brings its own refusal; other standard exceptions are reported as the
    // decoder's, with their text.
    try {
        device_->Open(file);
    } catch (const SoundRefused& refused) {
        return refused.refusal();
    } catch (const std::exception& error) {
        return SoundRefusal { SoundRefusal::Kind::Decoder, error.what() };
    }
    return std::nullopt;
}

} // namespace pavo
