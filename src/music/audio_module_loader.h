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
// symbols kept to itself. Refuses, without running any of its code, a file
// or a folder that someone other than its owner, root or the program's user
// can write or owns, and a file that is not a whole ELF library (a cut-short
// one would crash the loader). A loaded module is never unloaded: the devices
// it made run its code until the process ends. Never throws.
LoadedAudioModule LoadAudioModule(const std::filesystem::path& file);

// Where the program looks for its module, in this order: beside the
// executable when the executable is in `build_dir` (the build tree's program
// folder), then in `installed_dir`, a folder relative to the executable's
// (the installed library folder seen from the installed program). Never the
// working directory or the story folder: a story must not be able to bring
// code.
std::vector<std::filesystem::path> AudioModulePlaces(const std::filesystem::path& executable,
    const std::filesystem::path& installed_dir, const std::filesystem::path& build_dir);

// The first of `places` that loads; without one, why_not names each place
// and why it did not.
LoadedAudioModule LoadAudioModuleFrom(const std::vector<std::filesystem::path>& places);

// The running program's executable (/proc/self/exe), empty when unknown.
std::filesystem::path RunningExecutable();

} // namespace pavo
