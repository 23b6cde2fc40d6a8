#pragma once

#include "core/background_worker.h"
#include "music/media_device.h"

#include <cstdint>
#include <memory>

namespace pavo {

// The music device lives in a module of its own (pavolinde-audio.so, the
// SDL2_mixer device of src/audio), which the program loads on a thread of its
// own and only for a story with sound (MusicDeviceLoading): the mixer's many
// libraries then cost the window's start-up nothing. The module's one entry
// point, kAudioModuleEntry, is an extern "C" function returning this table;
// the loader refuses a table of another version.
struct AudioModule {
    // First, so that any version of the table can be told apart.
    std::uint32_t version;
    // Makes the device, which reads ahead on `read_ahead` (the program's
    // worker: the module starts no worker of its own); throws
    // MediaDeviceError when there is no audio output at all. One device at a
    // time; any thread.
    std::unique_ptr<MediaDevice> (*make_device)(BackgroundWorker& read_ahead);
    // Starts loading the MIDI soundfont in the background (the device made by
    // make_device only).
    void (*prepare_midi)(MediaDevice& device);
};

// Changes whenever AudioModule or the device's interface (MediaDevice)
// changes.
inline constexpr std::uint32_t kAudioModuleVersion = 5;
inline constexpr const char* kAudioModuleEntry = "pavolinde_audio_module";
inline constexpr const char* kAudioModuleFileName = "pavolinde-audio.so";

using AudioModuleEntry = const AudioModule* (*)();

} // namespace pavo
