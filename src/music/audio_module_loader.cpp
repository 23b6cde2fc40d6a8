#include "music/audio_module_loader.h"

#include <dlfcn.h>
#include <system_error>

namespace pavo {

LoadedAudioModule LoadAudioModule(const std::filesystem::path& file)
{
    LoadedAudioModule loaded;
    if (!file.is_absolute()) {
        loaded.why_not = file.string() + " is not an absolute path";
        return loaded;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        loaded.why_not = "there is no " + file.string();
        return loaded;
    }
    void* const handle = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* const reason = ::dlerror();
        loaded.why_not = reason != nullptr ? reason : file.string() + " cannot be loaded";
        return loaded;
    }
    const auto entry = reinterpret_cast<AudioModuleEntry>(::dlsym(handle, kAudioModuleEntry));
    const AudioModule* const module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr) {
        loaded.why_not = file.string() + " is not the program's audio module";
    } else if (module->version != kAudioModuleVersion) {
        loaded.why_not = file.string() + " is an audio module of version " + std::to_string(module->version)
            + ", the program needs version " + std::to_string(kAudioModuleVersion);
    } else {
        loaded.module = module;
        return loaded;
    }
    // No device was made from it: nothing of its code runs any more.
    ::dlclose(handle);
    return loaded;
}

std::vector<std::filesystem::path> AudioModulePlaces(
    const std::filesystem::path& executable, const std::filesystem::path& installed_dir)
{
    if (executable.empty() || !executable.is_absolute()) {
        return {};
    }
    const std::filesystem::path folder = executable.parent_path();
    std::vector<std::filesystem::path> places { folder / kAudioModuleFileName };
    if (!installed_dir.empty()) {
        places.push_back((folder / installed_dir / kAudioModuleFileName).lexically_normal());
    }
    return places;
}

LoadedAudioModule LoadAudioModuleFrom(const std::vector<std::filesystem::path>& places)
{
    LoadedAudioModule result;
    for (const std::filesystem::path& place : places) {
        LoadedAudioModule loaded = LoadAudioModule(place);
        if (loaded.module != nullptr) {
            return loaded;
        }
        result.why_not += (result.why_not.empty() ? "" : "; ") + loaded.why_not;
    }
    if (places.empty()) {
        result.why_not = "the program's own folder is unknown";
    }
    return result;
}

std::filesystem::path RunningExecutable()
{
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable;
}

} // namespace pavo
