// The work of one page turn, PagePresenter::TurnPage, over the
// real picture decoder reading JPEG files from a story folder, decoding the
// part of each picture a 640 x 480 page shows, against the same pictures read
// into memory and that part decoded with libjpeg-turbo directly (integer
// IDCT, 4-byte pixels, cropped). Both sides read the file and decode; the page
// turn also resolves the file's name, builds its bitmap and swaps the panes.
// Beside it: pictures zero-padded to 400 MB (sparse files) against the same
// pictures unpadded.
// Usage: page_turn_bench [repetitions at 640x480] [at 1920x1080] [at 7680x4320]
//                        [padded]
// (0 repetitions leaves a size out.)

#include "light_controls.h"
#include "picture/scenario_picture_decoder.h"
#include "raw_jpeg_decode.h"
#include "result_line.h"
#include "scenario/page_presenter.h"
#include "story_folder.h"
#include "timing.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace pavo;
using namespace pavo::bench;

struct Figures {
    double presenter_ms;
    double raw_ms;
    double presenter_faults; // mean per turn
    double raw_faults;
    double resident_kib; // the peak, over the whole process
};

double Mean(const std::vector<double>& values)
{
    return values.empty()
        ? 0
        : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// Minor page faults so far: first touches of fresh memory, which cost the
// kernel's zeroing and are invisible to an instruction count.
double MinorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt);
}

// Times `work` into `ms` and counts its page faults into `faults`.
template <typename Work> void Sample(std::vector<double>& ms, std::vector<double>& faults, Work&& work)
{
    const double before = MinorFaults();
    ms.push_back(TimeMs(work));
    faults.push_back(MinorFaults() - before);
}

constexpr int kShownWidth = 640;
constexpr int kShownHeight = 480;

// The process's peak resident memory so far.
double PeakResidentKiB()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    double kib = 0;
    while (status && std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmHWM: %lf", &kib) == 1) {
            break;
        }
    }
    if (status) {
        std::fclose(status);
    }
    return kib;
}

Figures Measure(int width, int height, int repetitions, std::uintmax_t padded_to = 0)
{
    constexpr int kPages = 40;
    StoryFolder story(width, height, kPages);
    // The reference reads the pictures unpadded: it has no end marker to stop at.
    const auto unpadded = [&story](int page) {
        return story.root() / ("unpadded_" + story.PictureOfPage(page).filename().string());
    };
    for (int i = 0; i < 2; ++i) {
        std::filesystem::copy_file(story.Picture(i), unpadded(i + 1));
        if (padded_to > 0) {
            std::filesystem::resize_file(story.Picture(i), padded_to);
        }
    }
    ScenarioLines lines(ReadFileBytesAsText(story.root() / "data" / "data.txt"));
    LightWindow window;
    PageCounters counters;
    ScenarioPictureDecoderFactory decoders(
        JpegPicture::ConvertOptions { false, kShownWidth, kShownHeight }, story.root());
    SilentCues cues;
    const ScenarioPages pages(lines);
    PagePresenter presenter(pages, window.Controls(), window.stop, counters, decoders, cues);
    presenter.ShowFirstPage();

    std::vector<std::uint8_t> rgb;
    std::vector<double> presenter_ms;
    std::vector<double> raw_ms;
    std::vector<double> presenter_faults;
    std::vector<double> raw_faults;
    int page = 1;
    // One untimed round of each first: files in the page cache, memory mapped.
    for (int i = -1; i < repetitions; ++i) {
        if (page + 2 > kPages) {
            presenter.ShowFirstPage();
            page = 1;
        }
        ++page;
        // A turn to `page` decodes the picture of the page after it.
        const auto next_picture = unpadded(page + 1);
        // Alternate which side goes first, so neither always finds the caches warmer.
        const auto run_raw
            = [&] { Sample(raw_ms, raw_faults, [&] { RawReadAndVisibleDecode(next_picture, rgb); }); };
        const auto run_presenter
            = [&] { Sample(presenter_ms, presenter_faults, [&] { presenter.TurnPage(); }); };
        if (i % 2 == 0) {
            run_raw();
            run_presenter();
        } else {
            run_presenter();
            run_raw();
        }
        if (i < 0) {
            raw_ms.clear();
            presenter_ms.clear();
            raw_faults.clear();
            presenter_faults.clear();
        }
    }
    const Bitmap& shown = window.Image1.picture();
    if (shown.width != std::min(width, kShownWidth) || shown.height != std::min(height, kShownHeight)) {
        std::fprintf(stderr, "page_turn_bench: the panes did not get the pictures\n");
        std::exit(1);
    }
    return { Median(presenter_ms), Median(raw_ms), Mean(presenter_faults), Mean(raw_faults),
        PeakResidentKiB() };
}

void Report(int width, int height, int repetitions)
{
    const Figures f = Measure(width, height, repetitions);
    const std::string size = std::to_string(width) + "×" + std::to_string(height);
    std::printf("page turn %s: ShowPage %.2f ms, raw visible decode %.2f ms (medians of %d); "
                "minor page faults per turn (mean): ShowPage %.1f, raw %.1f\n",
        size.c_str(), f.presenter_ms, f.raw_ms, repetitions, f.presenter_faults, f.raw_faults);
    PrintResult({ "Page turn " + size + " (ShowPage, fake panes)", Format("%.2f ms", f.presenter_ms),
        "raw read + decode of the shown 640×480 " + Format("%.2f ms", f.raw_ms), f.presenter_ms / f.raw_ms,
        1.3 });
}

// A picture zero-padded far beyond its end marker turns as fast as the same
// picture unpadded and takes no more memory: the bytes after the marker are
// never read.
// Measure() in a process of its own, so that its peak memory is its own.
Figures MeasureApart(int width, int height, int repetitions, std::uintmax_t padded_to)
{
    int channel[2];
    if (pipe(channel) != 0) {
        std::exit(1);
    }
    const pid_t child = fork();
    if (child == 0) {
        const Figures f = Measure(width, height, repetitions, padded_to);
        _exit(write(channel[1], &f, sizeof f) == sizeof f ? 0 : 1);
    }
    Figures f {};
    const bool got = read(channel[0], &f, sizeof f) == sizeof f;
    int status = 0;
    waitpid(child, &status, 0);
    if (!got || status != 0) {
        std::fprintf(stderr, "page_turn_bench: the measuring process failed\n");
        std::exit(1);
    }
    close(channel[0]);
    close(channel[1]);
    return f;
}

void ReportPadded(int repetitions)
{
    const Figures plain = MeasureApart(640, 480, repetitions, 0);
    const Figures padded = MeasureApart(640, 480, repetitions, 400'000'000);
    std::printf(
        "page turn 640×480 padded to 400 MB: %.2f ms, unpadded %.2f ms; resident %.0f KiB, %.0f KiB\n",
        padded.presenter_ms, plain.presenter_ms, padded.resident_kib, plain.resident_kib);
    PrintResult({ "Page turn 640×480 zero-padded to 400 MB (sparse)", Format("%.2f ms", padded.presenter_ms),
        "the same picture unpadded " + Format("%.2f ms", plain.presenter_ms),
        padded.presenter_ms / plain.presenter_ms, 1.5 });
    PrintResult(
        { "  peak resident memory of those turns (VmHWM)", Format("%.1f MiB", padded.resident_kib / 1024),
            "the unpadded turns' " + Format("%.1f MiB", plain.resident_kib / 1024),
            padded.resident_kib / plain.resident_kib, 1.05 });
}

int Repetitions(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::max(0, std::atoi(argv[index])) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    const int sizes[][3] = { { 640, 480, 61 }, { 1920, 1080, 31 }, { 7680, 4320, 9 } };
    for (int i = 0; i < 3; ++i) {
        if (const int repetitions = Repetitions(argc, argv, i + 1, sizes[i][2]); repetitions > 0) {
            Report(sizes[i][0], sizes[i][1], repetitions);
        }
    }
    if (const int repetitions = Repetitions(argc, argv, 4, 31); repetitions > 0) {
        ReportPadded(repetitions);
    }
    return 0;
}
