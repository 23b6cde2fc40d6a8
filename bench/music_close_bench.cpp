// What the music device adds to quitting: a device that has played a sound
// for a while is destroyed (the window destroys it when the program quits),
// median of 5 per format. Its figure is set against 32 ms: the quit budget of
// 50 ms less the 18 ms a bare Qt window takes to quit.
// Usage: music_close_bench [sound folder]   (default: tests/fixtures/sounds)

#include "audio/sdl_music_device.h"
#include "result_line.h"
#include "timing.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace pavo::bench;
using namespace std::chrono_literals;

constexpr double kBudgetMs = 50 - 18;

double MedianCloseMs(const fs::path& file)
{
    std::vector<double> closes;
    for (int i = 0; i < 5; ++i) {
        std::optional<pavo::SdlMusicDevice> device(std::in_place);
        device->Open(file);
        device->Play();
        std::this_thread::sleep_for(300ms);
        closes.push_back(TimeMs([&] { device.reset(); }));
    }
    pavo::SdlMusicDevice::WaitUntilOutputClosed();
    return Median(closes);
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path folder = argc > 1
        ? fs::path(argv[1])
        : fs::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "sounds";
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    try {
        for (const char* file : { "tone_200ms.wav", "tone_500ms.mid" }) {
            const double close_ms = MedianCloseMs(folder / file);
            std::printf("%-16s device destroyed in %.2f ms (median of 5)\n", file, close_ms);
            PrintResult(
                { std::string("Music device's share of quitting, ") + file, Format("%.2f ms", close_ms),
                    "budget 32 ms (quit 50 ms less bare window 18 ms)", close_ms / kBudgetMs, 1 });
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "music_close_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
