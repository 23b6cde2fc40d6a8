/*
 * Runs the loading on a background thread that leaves behind a device, an exception or a reason
 * for having no module. Take joins the thread before it reads any of these, and that join is what
 * makes them readable without a lock.
 */
#include "music/music_device_loading.h"

#include "core/diagnostic_line.h"
#include "music/audio_module_loader.h"

#include <cstdio>
#include <utility>

namespace pavo {

MusicDeviceLoading::MusicDeviceLoading(
    std::function<SoundNeeds()> needs, std::vector<std::filesystem::path> module_places)
    : thread_([this, needs = std::move(needs), places = std::move(module_places)] { Load(needs, places); })
{
}

MusicDeviceLoading::~MusicDeviceLoading()
{
    if (thread_.joinable()) {
        thread_.join();
    }
}

void MusicDeviceLoading::Load(
    const std::function<SoundNeeds()>& needs, const std::vector<std::filesystem::path>& places)
{
    SoundNeeds story;
    try {
        story = needs();
    } catch (...) {
        // Nothing is set here, so Take returns nullptr.
        return; // the window's start-up tells what is wrong with the story
    }
    if (!story.sound) {
        return;
    }
    try {
        const LoadedAudioModule loaded = LoadAudioModuleFrom(places);
        if (loaded.module == nullptr) {
            why_not_ = loaded.why_not;
            return;
        }
        device_ = loaded.module->make_device(ReadAheadWorker());
        if (story.midi) {
            loaded.module->prepare_midi(*device_);
        }
    } catch (...) {
        // An exception leaving the thread's function would end the program, so it is kept for Take
        // to throw.
        error_ = std::current_exception();
    }
}

std::unique_ptr<MediaDevice> MusicDeviceLoading::Take()
{
    if (thread_.joinable()) {
        thread_.join();
    }
    // Cleared as it is thrown, so a second Take gets past it.
    if (error_) {
        std::rethrow_exception(std::exchange(error_, nullptr));
    }
    if (!why_not_.empty()) {
        const std::string line
            = DiagnosticLine(MessageBoxes::Kind::Information, {}, "music is off: " + why_not_);
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        why_not_.clear();
    }
    return std::move(device_);
}

} // namespace pavo
