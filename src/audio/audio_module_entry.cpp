// The module's entry point: the only symbol pavolinde-audio.so exports.

#include "audio/sdl_music_device.h"
#include "music/audio_module.h"

namespace {

// Throws std::logic_error while an earlier device still exists.
std::unique_ptr<pavo::MediaDevice> MakeDevice(pavo::BackgroundWorker& read_ahead)
{
    return std::make_unique<pavo::SdlMusicDevice>(read_ahead);
}

void PrepareMidi(pavo::MediaDevice& device)
{
    // The cast is unchecked: `device` must be one that MakeDevice returned.
    static_cast<pavo::SdlMusicDevice&>(device).PrepareMidi();
}

constexpr pavo::AudioModule kModule { pavo::kAudioModuleVersion, &MakeDevice, &PrepareMidi };

} // namespace

// C linkage keeps the symbol's name unmangled, so a lookup by plain name finds it.
extern "C" __attribute__((visibility("default"))) const pavo::AudioModule* pavolinde_audio_module()
{
    return &kModule;
}
