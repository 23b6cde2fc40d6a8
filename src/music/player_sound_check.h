#pragma once

#include "music/media_device.h"
#include "music/sound_refusal.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pavo {

// Opens sound files exactly as the player does, for the story check: on the
// mixer's device from the audio module, its output SDL's silent "dummy"
// driver, so every refusal of the player's (a decoder's included) is found.
// Without the module only the checks before the decoder run (those of the
// player's stand-in), and why_no_module() says why.
class PlayerSoundCheck {
public:
    // Looks for the module in `module_places` (AudioModulePlaces).
    explicit PlayerSoundCheck(const std::vector<std::filesystem::path>& module_places);
    ~PlayerSoundCheck();
    PlayerSoundCheck(const PlayerSoundCheck&) = delete;
    PlayerSoundCheck& operator=(const PlayerSoundCheck&) = delete;

    // Empty when the module's device opens the files.
    const std::string& why_no_module() const { return why_no_module_; }

    // The refusal the player meets opening `file`, or none.
    std::optional<SoundRefusal> Refusal(const std::filesystem::path& file);

private:
    std::unique_ptr<MediaDevice> device_;
    std::string why_no_module_;
};

} // namespace pavo
