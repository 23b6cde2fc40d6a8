// Sound files come from story folders and may be damaged or made up: the
// music device (the mixer's, on SDL's dummy output) must open such a file or
// refuse it with SoundRefused, and never crash. Only what passes the content
// check reaches the mixer's decoders, so this is where a file the check lets
// through can break one. The decoders are the system's, not instrumented: a
// fault in them shows as a crash (or in the memory functions the sanitizer
// watches), ours as the sanitizers report it. The first input byte picks the
// format; the rest is the file.

#include "audio/sdl_music_device.h"
#include "fuzz_check.h"
#include "music/sound_refusal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One device for the run: the mixer's output is opened once.
pavo::SdlMusicDevice* device = nullptr;
fs::path folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    folder = fs::temp_directory_path() / ("pavo-mixer-fuzz-" + std::to_string(getpid()));
    fs::create_directories(folder);
    device = new pavo::SdlMusicDevice();
    std::atexit([] {
        delete device;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    static const char* const kExtensions[] = { ".wav", ".mid", ".mp3", ".ogg", ".flac" };
    const fs::path file = folder / (std::string("sound") + kExtensions[data[0] % 5]);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        PAVO_FUZZ_CHECK(out.good());
    }
    try {
        device->Open(file);
    } catch (const pavo::SoundRefused&) {
        PAVO_FUZZ_CHECK(!device->IsOpen());
        fs::remove(file);
        return 0;
    }
    PAVO_FUZZ_CHECK(device->IsOpen());
    PAVO_FUZZ_CHECK(device->Length() >= 0);
    fs::remove(file);
    return 0;
}
