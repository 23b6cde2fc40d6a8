// The work of one page turn, PagePresenter::TurnPage, over the
// real picture decoder reading JPEG files from a story folder, against the
// same pictures read into memory and decoded with libjpeg-turbo directly.
// Both sides read the file and decode it; the page turn also resolves the
// file's name, builds its bitmap and swaps the panes.
// Usage: page_turn_bench [repetitions at 640x480] [repetitions at 4000x3000]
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
#include <numeric>
#include <string>
#include <sys/resource.h>

namespace {

using namespace pavo;
using namespace pavo::bench;

struct Figures {
    double presenter_ms;
    double raw_ms;
    double presenter_faults; // mean per turn
    double raw_faults;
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

Figures Measure(int width, int height, int repetitions)
{
    constexpr int kPages = 40;
    StoryFolder story(width, height, kPages);
    ScenarioLines lines(ReadFileBytesAsText(story.root() / "data" / "data.txt"));
    LightWindow window;
    PageCounters counters;
    ScenarioPictureDecoderFactory decoders({}, story.root());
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
        const auto next_picture = story.PictureOfPage(page + 1);
        // Alternate which side goes first, so neither always finds the caches warmer.
        const auto run_raw
            = [&] { Sample(raw_ms, raw_faults, [&] { RawReadAndDecode(next_picture, rgb); }); };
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
    if (shown.width != width || shown.height != height) {
        std::fprintf(stderr, "page_turn_bench: the panes did not get the pictures\n");
        std::exit(1);
    }
    return { Median(presenter_ms), Median(raw_ms), Mean(presenter_faults), Mean(raw_faults) };
}

void Report(int width, int height, int repetitions)
{
    const Figures f = Measure(width, height, repetitions);
    const std::string size = std::to_string(width) + "×" + std::to_string(height);
    std::printf("page turn %s: ShowPage %.2f ms, raw decode %.2f ms (medians of %d); "
                "minor page faults per turn (mean): ShowPage %.1f, raw %.1f\n",
        size.c_str(), f.presenter_ms, f.raw_ms, repetitions, f.presenter_faults, f.raw_faults);
    PrintResult({ "Page turn " + size + " (ShowPage, fake panes)", Format("%.2f ms", f.presenter_ms),
        "raw libjpeg-turbo read+decode " + Format("%.2f ms", f.raw_ms), f.presenter_ms / f.raw_ms, 1.15 });
}

int Repetitions(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::max(0, std::atoi(argv[index])) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int repetitions = Repetitions(argc, argv, 1, 61); repetitions > 0) {
        Report(640, 480, repetitions);
    }
    if (const int repetitions = Repetitions(argc, argv, 2, 9); repetitions > 0) {
        Report(4000, 3000, repetitions);
    }
    return 0;
}
