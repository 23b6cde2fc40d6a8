#pragma once

#include "music/media_device.h"
#include "music/sound_needs.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pavo {

// Loads the music device on a thread of its own, begun before the window is
// made, so that loading the mixer's module (and the MIDI soundfont) goes on
// while the window is made; the first cue that opens a file waits for it.
// The thread first asks `needs` what the story's cues need: nothing is loaded
// for a story without a sound file, the soundfont only for one with MIDI.
class MusicDeviceLoading {
public:
    MusicDeviceLoading(std::function<SoundNeeds()> needs, std::vector<std::filesystem::path> module_places);
    ~MusicDeviceLoading();
    MusicDeviceLoading(const MusicDeviceLoading&) = delete;
    MusicDeviceLoading& operator=(const MusicDeviceLoading&) = delete;

    // Waits for the loading; the device, once. Without one (no sound in the
    // story, no module, or taken already) nullptr; a missing or refused
    // module is told on standard error, once. What making the device threw
    // is thrown here.
    std::unique_ptr<MediaDevice> Take();

private:
    void Load(const std::function<SoundNeeds()>& needs, const std::vector<std::filesystem::path>& places);

    // Set by the thread, read after it is joined.
    std::unique_ptr<MediaDevice> device_;
    std::exception_ptr error_;
    std::string why_not_; // why there is no module
    std::thread thread_; // last: it starts once the members above are made
};

} // namespace pavo
