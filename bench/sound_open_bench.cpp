// Opening sounds on the window's thread, as a cue does (the music device's
// Open, then Play), on SDL's dummy output:
//  - a MIDI file of 1 MB (eight tracks of dense notes), read ahead as the
//    page before names it: median time of the cue on the window's thread,
//    against a budget of 2 ms, and beside it the check ahead on the
//    read-ahead worker (their instructions are counted by music_bench.sh under
//    callgrind, through MeasuredCue and the worker's CheckFileAhead). The
//    cue follows a short MIDI song; the same cue after another 1 MB song,
//    which the synthesizer has loaded by then (MeasuredCueAfterSong), also
//    stops that song (SDL's audio thread frees it at the new song's first
//    render: music_bench.sh counts FreeRetiredPlayer there). Two files of
//    different notes take turns, so that every cue's file is checked anew:
//    a file cued again with the same bytes is not checked again at all;
//  - hostile files, each opened 5 times in a process of its own: the median
//    time until the cue is played or refused, against 100 ms, and the largest
//    growth of the peak resident memory while it opens, against twice the
//    file's size (at least 1 MiB: the decoders' own state).
// Usage: sound_open_bench FOLDER [--cue-only]
//   FOLDER: the sound fixtures (tests/fixtures/sounds); the files are made
//   in a temporary folder. --cue-only: only the MIDI cue, once (for callgrind).

#include "audio/sdl_music_device.h"
#include "music/sound_refusal.h"
#include "result_line.h"
#include "timing.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace pavo::bench;
using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A format-1 MIDI file of about `bytes`: a tempo track and `tracks` tracks of
// notes one tick apart (480 ticks a quarter at 120 bpm: about 1 ms), far
// below the density the device refuses; `lowest` is the lowest note.
Bytes DenseMidi(std::size_t bytes, int tracks, int lowest = 48)
{
    Bytes file { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1 };
    file.push_back(0);
    file.push_back(static_cast<std::uint8_t>(tracks + 1));
    file.push_back(480 >> 8);
    file.push_back(480 & 0xFF);
    const Bytes tempo { 0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0 };
    file.insert(file.end(), { 'M', 'T', 'r', 'k' });
    Put32(file, static_cast<std::uint32_t>(tempo.size()));
    file.insert(file.end(), tempo.begin(), tempo.end());
    for (int t = 0; t < tracks; ++t) {
        Bytes track;
        const auto channel = static_cast<std::uint8_t>(t);
        while (track.size() + 12 < bytes / static_cast<std::size_t>(tracks)) {
            const auto note = static_cast<std::uint8_t>(lowest + track.size() % 24);
            // Eight ticks on, eight off: a pair of events every 16 ticks per track.
            track.insert(track.end(),
                { 8, static_cast<std::uint8_t>(0x90 | channel), note, 64, 8,
                    static_cast<std::uint8_t>(0x80 | channel), note, 0 });
        }
        track.insert(track.end(), { 0, 0xFF, 0x2F, 0 });
        file.insert(file.end(), { 'M', 'T', 'r', 'k' });
        Put32(file, static_cast<std::uint32_t>(track.size()));
        file.insert(file.end(), track.begin(), track.end());
    }
    return file;
}

Bytes ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void Write(const fs::path& file, const Bytes& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Repeated(const Bytes& piece, std::size_t times)
{
    Bytes out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

void Cue(pavo::SdlMusicDevice& device, const fs::path& file)
{
    device.Open(file);
    device.Play();
}

// The cue the window's thread runs; callgrind counts it by this name (noipa:
// not folded into the one below).
[[gnu::noipa]] void MeasuredCue(pavo::SdlMusicDevice& device, const fs::path& file)
{
    Cue(device, file);
}

// The same, while a song of 1 MB plays (callgrind counts it apart).
[[gnu::noipa]] void MeasuredCueAfterSong(pavo::SdlMusicDevice& device, const fs::path& file)
{
    Cue(device, file);
}

// The reader reads the page: the synthesizer loads the song cued (its
// player parses the file on the audio thread, once it renders).
void ReadThePage(std::chrono::milliseconds time)
{
    std::this_thread::sleep_for(time);
}

// The file the next cue opens is named while the page is read, and checked
// on the read-ahead worker.
void NameTheNextCue(pavo::SdlMusicDevice& device, const fs::path& file)
{
    device.ReadAhead(file);
    device.WaitForReadAhead();
}

struct MidiCues {
    double after_short_ms = 0; // Open + Play on this thread, after a short song
    double after_song_ms = 0; // the same after a 1 MB song
    double ahead_ms = 0; // the read ahead, until its check is done
    std::size_t checks_at_cues = 0; // checks the cues made themselves (none expected)
};

// Cues of `files` in turn, each read ahead first, as the page before a cue
// names it, after the short song `short_song` and after the other file.
MidiCues MidiCueMs(const fs::path (&files)[2], const fs::path& short_song)
{
    using namespace std::chrono_literals;
    pavo::SdlMusicDevice device;
    std::vector<double> after_short, after_song, ahead;
    MidiCues result;
    const auto timed_cue = [&](const fs::path& file, std::vector<double>& times) {
        ahead.push_back(TimeMs([&] { NameTheNextCue(device, file); }));
        const std::size_t checks = device.MidiChecks();
        times.push_back(TimeMs([&] { MeasuredCue(device, file); }));
        result.checks_at_cues += device.MidiChecks() - checks;
    };
    for (int i = 0; i < 21; ++i) {
        Cue(device, short_song); // the first loads the soundfont
        ReadThePage(100ms);
        timed_cue(files[i % 2], after_short);
        ReadThePage(300ms);
        timed_cue(files[(i + 1) % 2], after_song);
    }
    result.after_short_ms = Median(after_short);
    result.after_song_ms = Median(after_song);
    result.ahead_ms = Median(ahead);
    return result;
}

// The longest the window's thread waits when it asks the device where the
// music is (the loop timer does), asked every millisecond for 400 ms after
// the cue of `song`, while SDL's audio thread renders the song's first
// buffers (the synthesizer parses the whole song in the first).
double LongestPositionMs(const fs::path& song, const fs::path& short_song)
{
    using namespace std::chrono_literals;
    pavo::SdlMusicDevice device;
    Cue(device, short_song); // the soundfont loads
    ReadThePage(300ms);
    NameTheNextCue(device, song);
    Cue(device, song);
    double longest = 0;
    for (int i = 0; i < 400; ++i) {
        longest = std::max(longest, TimeMs([&] { static_cast<void>(device.Position()); }));
        std::this_thread::sleep_for(1ms);
    }
    return longest;
}

long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0 && line[length] == ':')
            return std::atol(line.c_str() + length + 1);
    return -1;
}

struct Opening {
    double ms = 0;
    double grown_kib = 0; // the peak resident memory's growth while it opened
    bool refused = false;
};

// One open in a child process: its memory is its own, and a crash is seen.
// `warm_up`, a small file of the same kind, is opened first (for MIDI the
// soundfont loads with it).
Opening OpenApart(const fs::path& file, const fs::path& warm_up)
{
    int channel[2];
    if (pipe(channel) != 0)
        std::exit(1);
    const pid_t child = fork();
    if (child == 0) {
        Opening o;
        {
            pavo::SdlMusicDevice device;
            Cue(device, warm_up);
            // What the parent freed before the fork is still resident in the
            // heap, where the open would find memory without growing the
            // peak: it goes back to the system first.
            malloc_trim(0);
            // Peak resident memory counted from here: /proc's clear_refs with 5.
            std::ofstream("/proc/self/clear_refs") << "5";
            const long before = StatusKiB("VmRSS");
            o.ms = TimeMs([&] {
                try {
                    MeasuredCue(device, file);
                } catch (const pavo::SoundRefused&) {
                    o.refused = true;
                }
            });
            o.grown_kib = static_cast<double>(StatusKiB("VmHWM") - before);
        }
        _exit(write(channel[1], &o, sizeof o) == sizeof o ? 0 : 1);
    }
    close(channel[1]);
    Opening o;
    const bool got = read(channel[0], &o, sizeof o) == sizeof o;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "sound_open_bench: opening %s ended the process (status %d)\n",
            file.filename().c_str(), status);
        std::exit(1);
    }
    return o;
}

struct Hostile {
    const char* what;
    const char* name;
    const char* warm_up; // a fixture of the same kind
    std::function<Bytes(const fs::path& fixtures)> make;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: sound_open_bench FOLDER [--cue-only]\n");
        return 2;
    }
    const fs::path fixtures = argv[1];
    const bool cue_only = argc > 2 && std::string(argv[2]) == "--cue-only";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path folder = fs::temp_directory_path() / ("sound_open_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path midi[2] = { folder / "dense_1mb.mid", folder / "dense_1mb_higher.mid" };
    Write(midi[0], DenseMidi(1 << 20, 8));
    Write(midi[1], DenseMidi(1 << 20, 8, 60));
    try {
        if (cue_only) {
            // Slowed down by callgrind, the synthesizer takes seconds to load a song.
            using namespace std::chrono_literals;
            pavo::SdlMusicDevice device;
            Cue(device, fixtures / "tone_500ms.mid"); // the soundfont loads
            ReadThePage(1s);
            NameTheNextCue(device, midi[0]);
            MeasuredCue(device, midi[0]);
            ReadThePage(5s);
            NameTheNextCue(device, midi[1]);
            MeasuredCueAfterSong(device, midi[1]);
            // The new song renders, first freeing the song it replaced.
            ReadThePage(5s);
            fs::remove_all(folder);
            // Closing the device (freeing the new song too) is not counted.
            std::fflush(nullptr);
            std::_Exit(0);
        }
        // Each hostile file in a child process, forked before this process uses SDL.
        const Hostile hostile[] = {
            { "chained Ogg, 20,000 links", "chain_20000.ogg", "tone_200ms.ogg",
                [](const fs::path& f) { return Repeated(ReadAll(f / "tone_200ms.ogg"), 20'000); } },
            { "chained Ogg, 100 links", "chain_100.ogg", "tone_200ms.ogg",
                [](const fs::path& f) { return Repeated(ReadAll(f / "tone_200ms.ogg"), 100); } },
            { "MP3, one frame then 64 MB of junk", "junk.mp3", "tone_200ms.mp3",
                [](const fs::path& f) {
                    Bytes b = ReadAll(f / "tone_200ms.mp3");
                    b.resize(104); // the first frame
                    for (std::size_t i = 0; b.size() < (std::size_t { 64 } << 20); ++i)
                        b.push_back(static_cast<std::uint8_t>((i * 2654435761u) >> 13));
                    return b;
                } },
            { "MIDI, 4 MB of dense notes", "dense_4mb.mid", "tone_500ms.mid",
                [](const fs::path&) { return DenseMidi((4 << 20) - 4096, 16); } },
            { "FLAC, stream header of 2 channels, mono frames", "stereo_header_mono_frames.flac",
                "tone_200ms.flac",
                [](const fs::path& f) { return ReadAll(f / "stereo_header_mono_frames.flac"); } },
        };
        for (const Hostile& h : hostile) {
            const fs::path file = folder / h.name;
            Write(file, h.make(fixtures));
            const double size_kib = static_cast<double>(fs::file_size(file)) / 1024;
            // Median time of 5 opens; the largest growth of the peak memory.
            std::vector<double> times;
            Opening o;
            for (int i = 0; i < 5; ++i) {
                const Opening one = OpenApart(file, fixtures / h.warm_up);
                times.push_back(one.ms);
                o.refused = one.refused;
                o.grown_kib = std::max(o.grown_kib, one.grown_kib);
            }
            o.ms = Median(times);
            std::printf("%s (%.0f KiB): %s in %.1f ms, peak resident memory grew %.0f KiB\n", h.what,
                size_kib, o.refused ? "refused" : "played", o.ms, o.grown_kib);
            const std::string verdict = o.refused ? "refused" : "played";
            PrintResult({ std::string("Opening a hostile sound: ") + h.what + " (" + verdict + ")",
                Format("%.1f ms", o.ms), "budget 100 ms", o.ms / 100, 1 });
            // A decoder's own state (a few hundred KiB) is not the file's doing.
            const double allowed_kib = std::max(2 * size_kib, 1024.0);
            PrintResult({ "  its peak memory while opening", Format("%.0f KiB", o.grown_kib),
                "twice the file, at least 1 MiB: " + Format("%.0f KiB", allowed_kib),
                o.grown_kib / allowed_kib, 1 });
            fs::remove(file);
        }
        const MidiCues cues = MidiCueMs(midi, fixtures / "tone_500ms.mid");
        std::printf("MIDI cue of %ju bytes read ahead: %.2f ms on the window's thread after a short song, "
                    "%.2f ms after another 1 MB song; %.2f ms ahead on the device's worker (medians of 21); "
                    "%zu checks made at the cues\n",
            static_cast<std::uintmax_t>(fs::file_size(midi[0])), cues.after_short_ms, cues.after_song_ms,
            cues.ahead_ms, cues.checks_at_cues);
        if (cues.checks_at_cues != 0) {
            std::fprintf(stderr, "sound_open_bench: a cue checked a file read ahead again\n");
            fs::remove_all(folder);
            return 1;
        }
        PrintResult({ "Sound cue, 1 MB MIDI read ahead, after a short song (Open + Play on the window's "
                      "thread, median)",
            Format("%.2f ms", cues.after_short_ms), "budget 2 ms", cues.after_short_ms / 2, 1 });
        PrintResult({ "  the same cue after another 1 MB song (stopping it; the audio thread frees it)",
            Format("%.2f ms", cues.after_song_ms), "budget 2 ms", cues.after_song_ms / 2, 1 });
        PrintResult({ "  beside them: the check ahead on the read-ahead worker (read + check, median)",
            Format("%.2f ms", cues.ahead_ms), "budget 2 ms", cues.ahead_ms / 2, 0 });
        const double asked = LongestPositionMs(midi[0], fixtures / "tone_500ms.mid");
        PrintResult({ "The window's thread asking where the music is, while a 1 MB MIDI song's first render "
                      "parses it (longest of 400 asks)",
            Format("%.3f ms", asked), "budget 1 ms", asked, 1 });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sound_open_bench: %s\n", error.what());
        fs::remove_all(folder);
        return 1;
    }
    fs::remove_all(folder);
    return 0;
}
