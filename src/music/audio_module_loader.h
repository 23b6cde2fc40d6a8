#pragma once

#include "music/audio_module.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pavo {

// A module looked for: the table when it loaded, otherwise why not (English,
// for standard error).
struct LoadedAudioModule {
    const AudioModule* module = nullptr;
    std::string why_not;
};

// Loads the module file `file` (an absolute path) with lazy binding, its
// symbols kept to itself. A loaded module is never unloaded: the devices it
// made run its code until the process ends. Never throws.
LoadedAudioModule LoadAudioModule(const std::filesystem::path& file);

// Where the program looks for its module, in this order: beside the
// executable (the build tree), then in `installed_dir`, a folder relative to
// the executable's (the installed library folder seen from the installed
// program). Never the working directory or the story folder: a story must not
// be able to bring code.
std::vector<std::filesystem::path> AudioModulePlaces(
    const std::filesystem::path& executable, const std::filesystem::path& installed_dir);

// The first of `places` that loads; without one, why_not names each place
// and why it did not.
LoadedAudioModule LoadAudioModuleFrom(const std::vector<std::filesystem::path>& places);

// The running program's executable (/proc/self/exe), empty when unknown.
std::filesystem::path RunningExecutable();

} // namespace pavo
