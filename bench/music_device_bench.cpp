// Measures the music device on each sound format:
//  - what a sound cue costs the program: Open + Play, median of 20;
//  - the silence the repeat leaves: the sound plays on SDL's "disk" output,
//    which writes what the mixer outputs to a file, and the longest silence
//    between the first and the last sound of that file is the gap.
// Usage: music_device_bench [sound folder]   (default: tests/fixtures/sounds)
// (tone_200ms_gapless.mp3 is read from bench/sounds/.)

#include "audio/sdl_music_device.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Sound {
    const char* name;
    const char* file;
};

// The bench's own sounds, beside the test fixtures.
const fs::path kBenchSounds = fs::path(__FILE__).parent_path() / "sounds";

fs::path SoundFile(const fs::path& folder, const Sound& sound)
{
    const fs::path own = kBenchSounds / sound.file;
    return fs::exists(own) ? own : folder / sound.file;
}

constexpr Sound kSounds[] = {
    { "WAV", "tone_200ms.wav" },
    { "OGG", "tone_200ms.ogg" },
    { "MP3", "tone_200ms.mp3" },
    // The same tone encoded by LAME 3.100 at 44.1 kHz with its Info tag, which
    // tells the decoder the encoder's delay and padding (bench/sounds/).
    { "MP3-tagged", "tone_200ms_gapless.mp3" },
    { "FLAC", "tone_200ms.flac" },
    { "MIDI", "tone_500ms.mid" },
};
constexpr int kCueRepetitions = 20;
constexpr auto kCaptureTime = 1500ms;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct CueCost {
    double median_ms;
    double max_ms;
};

CueCost MeasureCue(pavo::SdlMusicDevice& device, const fs::path& file)
{
    std::vector<double> costs;
    for (int i = 0; i < kCueRepetitions; ++i) {
        const auto start = Clock::now();
        device.Open(file);
        device.Play();
        costs.push_back(Milliseconds(Clock::now() - start));
    }
    device.Stop();
    return { Median(costs), *std::max_element(costs.begin(), costs.end()) };
}

// The output as the mixer opened it.
struct OutputFormat {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
};

// Loudness of each frame (the loudest channel), from 0 to 1.
std::optional<std::vector<double>> FrameLevels(const std::vector<char>& raw, const OutputFormat& output)
{
    std::vector<double> levels;
    const int sample_bytes = SDL_AUDIO_BITSIZE(output.format) / 8;
    const std::size_t frame_bytes = static_cast<std::size_t>(sample_bytes * output.channels);
    if (frame_bytes == 0 || SDL_AUDIO_ISBIGENDIAN(output.format) != (SDL_BYTEORDER == SDL_BIG_ENDIAN))
        return std::nullopt;
    for (std::size_t at = 0; at + frame_bytes <= raw.size(); at += frame_bytes) {
        double loudest = 0;
        for (int channel = 0; channel < output.channels; ++channel) {
            const char* sample = raw.data() + at + static_cast<std::size_t>(channel * sample_bytes);
            double level = 0;
            if (output.format == AUDIO_S16SYS) {
                Sint16 value;
                std::memcpy(&value, sample, sizeof value);
                level = std::abs(value / 32768.0);
            } else if (output.format == AUDIO_F32SYS) {
                float value;
                std::memcpy(&value, sample, sizeof value);
                level = std::abs(value);
            } else if (output.format == AUDIO_S32SYS) {
                Sint32 value;
                std::memcpy(&value, sample, sizeof value);
                level = std::abs(value / 2147483648.0);
            } else {
                return std::nullopt;
            }
            loudest = std::max(loudest, level);
        }
        levels.push_back(loudest);
    }
    return levels;
}

struct Silences {
    double sounding_ms = 0; // from the first sound to the last
    double longest_gap_ms = 0; // the longest silence in between
};

Silences MeasureSilences(const std::vector<double>& levels, int frequency)
{
    constexpr double kSilence = 0.001; // -60 dBFS
    const auto loud = [](double level) { return level >= kSilence; };
    const auto first = std::find_if(levels.begin(), levels.end(), loud);
    const auto last = std::find_if(levels.rbegin(), levels.rend(), loud).base();
    if (first >= last)
        return {};
    std::size_t longest = 0;
    std::size_t run = 0;
    for (auto frame = first; frame < last; ++frame) {
        run = loud(*frame) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    const auto to_ms
        = [frequency](std::ptrdiff_t frames) { return 1000.0 * static_cast<double>(frames) / frequency; };
    return { to_ms(last - first), to_ms(static_cast<std::ptrdiff_t>(longest)) };
}

struct Capture {
    OutputFormat output;
    std::vector<char> raw;
};

Capture CaptureOnDisk(const fs::path& file, const fs::path& capture_file)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture_file.c_str(), 1);
    Capture capture;
    {
        pavo::SdlMusicDevice device;
        Mix_QuerySpec(&capture.output.frequency, &capture.output.format, &capture.output.channels);
        device.Open(file);
        device.Play();
        std::this_thread::sleep_for(kCaptureTime);
    }
    std::ifstream in(capture_file, std::ios::binary);
    capture.raw.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    fs::remove(capture_file);
    return capture;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path folder = argc > 1
        ? fs::path(argv[1])
        : fs::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "sounds";
    const fs::path capture_file
        = fs::temp_directory_path() / ("music_device_bench_" + std::to_string(getpid()) + ".raw");

    try {
        std::vector<CueCost> cues;
        {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            pavo::SdlMusicDevice device;
            for (const Sound& sound : kSounds)
                cues.push_back(MeasureCue(device, SoundFile(folder, sound)));
        }

        // "sounding" shows that the sound repeated for the whole capture.
        std::printf("%-10s %11s %9s %10s %11s   (ms; captured %lld)\n", "format", "cue median", "cue max",
            "sounding", "repeat gap", static_cast<long long>(kCaptureTime.count()));
        for (std::size_t i = 0; i < std::size(kSounds); ++i) {
            const Capture capture = CaptureOnDisk(SoundFile(folder, kSounds[i]), capture_file);
            const auto levels = FrameLevels(capture.raw, capture.output);
            if (!levels) {
                std::printf("%-10s %11.2f %9.2f  (output format not read)\n", kSounds[i].name,
                    cues[i].median_ms, cues[i].max_ms);
                continue;
            }
            const Silences silences = MeasureSilences(*levels, capture.output.frequency);
            std::printf("%-10s %11.2f %9.2f %10.0f %11.1f\n", kSounds[i].name, cues[i].median_ms,
                cues[i].max_ms, silences.sounding_ms, silences.longest_gap_ms);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "music_device_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
