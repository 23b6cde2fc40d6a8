// Sound files come from story folders and may be damaged or made up: the
// player opens each as a cue does (OpenSound: the decoder, libsndfile, or
// the MIDI reader) and plays it: every frame of one pass, then repeating.
// It must open or refuse it with SoundRefused, never crash, hang or take
// more than a sound may hold (scripts/fuzz caps each allocation), and its
// playback must keep position and length straight. The decoders are the
// system's, not instrumented: a fault in them shows as a crash. The first
// input byte picks the format by the extension; the rest is the file.

#include "fuzz_check.h"
#include "music/sound_file.h"
#include "music/sound_playback.h"
#include "music/sound_refusal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path folder;

// Frames played at most of one input: a small file may say hours of silence.
constexpr std::int64_t kMaxFrames = 4'000'000;
constexpr std::size_t kBlock = 1024;

void Play(pavo::SoundPlayback& sound, int channels)
{
    std::vector<float> block(kBlock * static_cast<std::size_t>(channels));
    // One pass to its end: the position is then the length.
    sound.SetRepeat(false);
    sound.Play();
    std::int64_t played = 0;
    while (sound.Sounding() && played < kMaxFrames) {
        const std::size_t got = sound.Render(block.data(), kBlock);
        PAVO_FUZZ_CHECK(got <= kBlock);
        played += static_cast<std::int64_t>(got);
        PAVO_FUZZ_CHECK(sound.Position() <= sound.Length());
    }
    if (played >= kMaxFrames)
        return;
    PAVO_FUZZ_CHECK(sound.Position() == sound.Length());
    PAVO_FUZZ_CHECK(sound.Length() == played);
    // Repeating: never at its length, each pass at least the shortest.
    sound.SetRepeat(true);
    sound.Rewind();
    sound.Play();
    for (std::int64_t frames = 0; frames < 3 * played + 4 * kBlock && frames < kMaxFrames;) {
        const std::size_t got = sound.Render(block.data(), kBlock);
        if (got == 0)
            break; // the decoder could not go back
        frames += static_cast<std::int64_t>(got);
        PAVO_FUZZ_CHECK(sound.Position() < sound.Length() || !sound.Sounding());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = fs::temp_directory_path() / ("pavo-sound-fuzz-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::atexit([] {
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
    pavo::OpenedSound opened;
    try {
        opened = pavo::OpenSound(file);
    } catch (const pavo::SoundRefused& refused) {
        PAVO_FUZZ_CHECK(!refused.refusal().reason.empty());
        fs::remove(file);
        return 0;
    }
    fs::remove(file);
    if (opened.format == pavo::SoundFormat::Midi) {
        PAVO_FUZZ_CHECK(opened.midi.length_ms >= 0);
        PAVO_FUZZ_CHECK(opened.midi.smf.size() <= size - 1);
        PAVO_FUZZ_CHECK(!opened.samples);
        return 0;
    }
    PAVO_FUZZ_CHECK(opened.samples != nullptr);
    const int channels = opened.samples->Channels();
    PAVO_FUZZ_CHECK(channels >= 1 && channels <= pavo::kMaxChannels);
    PAVO_FUZZ_CHECK(
        opened.samples->Rate() >= pavo::kMinSampleRate && opened.samples->Rate() <= pavo::kMaxSampleRate);
    if (!opened.silence.empty()) {
        return 0;
    }
    pavo::SoundPlayback sound(std::move(opened.samples));
    Play(sound, channels);
    return 0;
}
