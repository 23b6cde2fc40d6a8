// The real window's page turn, offscreen: TForm1::Timer1Timer() and the
// repaint it causes (the posted update processed, the window painted into its
// backing store), against the raw decode of the same picture; then the same
// turn in full screen on a 1920 x 1080 screen (the page scaled to fit)
// against the turn in the window.
// Usage: window_page_turn_bench [repetitions]

#include "app/japanese_font.h"
#include "app/tform1.h"
#include "audio/sdl_music_device.h"
#include "light_controls.h"
#include "raw_jpeg_decode.h"
#include "result_line.h"
#include "story_folder.h"
#include "timing.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <cstdlib>
#include <fstream>

namespace {

using namespace pavo;
using namespace pavo::bench;

// Counts the paints of the image panes, to check the turns were drawn.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

// The offscreen platform's screen of 1920 x 1080, from a configuration file
// (returned, to be removed once the application has read it).
std::filesystem::path UseFullHdOffscreenScreen()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen") {
        return {}; // the caller's screen
    }
    const auto config = std::filesystem::temp_directory_path()
        / ("pavo_bench_screen_" + std::to_string(::getpid()) + ".json");
    std::ofstream(config)
        << R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
        << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.string().c_str());
    return config;
}

// Times `turns` page turns (the clock's tick and the repaint), going back to
// page 1 before the story ends.
void TimeTurns(TForm1& form, int turns, int pages, std::vector<double>& ms)
{
    for (int i = 0; i < turns; ++i) {
        if (form.counters().PageNo + 2 > pages) {
            form.N14Click();
            QApplication::processEvents();
        }
        ms.push_back(TimeMs([&] {
            form.Timer1Timer();
            QApplication::processEvents();
        }));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) {
        qputenv("SDL_AUDIODRIVER", "dummy");
    }
    const std::filesystem::path screen_config = UseFullHdOffscreenScreen();
    QApplication application(argc, argv);
    if (!screen_config.empty()) {
        std::filesystem::remove(screen_config);
    }
    RegisterJapaneseFontSubstitutes();
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;

    constexpr int kPages = 40;
    StoryFolder story(640, 480, kPages);
    FailingBoxes boxes;
    std::vector<double> window_ms;
    std::vector<double> raw_ms;
    int paints = 0;
    std::vector<double> in_window_ms;
    std::vector<double> full_screen_ms;
    int full_screen_paints = 0;
    QSize screen;
    QRect full_page;
    {
        TForm1::Options options;
        options.end_application = [] {};
        TForm1 form(story.root(), boxes, std::make_unique<SdlMusicDevice>(), std::move(options));
        form.ShowCentred();
        QApplication::processEvents();
        PaintCounter counter;
        form.Image1.installEventFilter(&counter);
        form.Image2.installEventFilter(&counter);

        std::vector<std::uint8_t> rgb;
        for (int i = -1; i < repetitions; ++i) {
            if (form.counters().PageNo + 2 > kPages) {
                form.N14Click(); // back to page 1
                QApplication::processEvents();
            }
            const auto next_picture = story.PictureOfPage(form.counters().PageNo + 2);
            const auto run_raw
                = [&] { raw_ms.push_back(TimeMs([&] { RawReadAndDecode(next_picture, rgb); })); };
            const auto run_window = [&] {
                window_ms.push_back(TimeMs([&] {
                    form.Timer1Timer();
                    QApplication::processEvents();
                }));
            };
            if (i % 2 == 0) {
                run_raw();
                run_window();
            } else {
                run_window();
                run_raw();
            }
            if (i < 0) {
                raw_ms.clear();
                window_ms.clear();
                counter.paints = 0;
            }
        }
        paints = counter.paints;

        // Full screen against the window, in alternating blocks of turns.
        screen = form.screen()->geometry().size();
        constexpr int kBlock = 5;
        for (int round = -1; round * kBlock < repetitions; ++round) {
            for (int phase = 0; phase < 2; ++phase) {
                const bool full = (phase == 1) == (round % 2 == 0);
                if (full != form.FullScreen()) {
                    form.ToggleFullScreen();
                    QApplication::processEvents();
                    full_page = form.FullScreen() ? form.ShownPage() : full_page;
                }
                std::vector<double> block;
                counter.paints = 0;
                TimeTurns(form, kBlock, kPages, block);
                if (round < 0) {
                    continue; // warming up
                }
                auto& into = full ? full_screen_ms : in_window_ms;
                into.insert(into.end(), block.begin(), block.end());
                full_screen_paints += full ? counter.paints : 0;
            }
        }
        if (form.FullScreen()) {
            form.ToggleFullScreen();
        }
    }

    const double window = Median(window_ms);
    const double raw = Median(raw_ms);
    std::printf("window page turn 640×480: Timer1Timer + repaint %.2f ms, raw decode %.2f ms "
                "(medians of %d; %d pane paints)\n",
        window, raw, repetitions, paints);
    if (paints < repetitions) {
        std::fprintf(stderr, "window_page_turn_bench: the panes were not repainted on every turn\n");
        return 1;
    }
    PrintResult(
        { "Page turn 640×480, real window offscreen (Timer1Timer + repaint)", Format("%.2f ms", window),
            "raw libjpeg-turbo read+decode " + Format("%.2f ms", raw), window / raw, 0 });

    const double full = Median(full_screen_ms);
    const double windowed = Median(in_window_ms);
    std::printf("full screen page turn on %d×%d (page %d×%d): %.2f ms, in the window %.2f ms "
                "(medians of %zu and %zu; %d pane paints)\n",
        screen.width(), screen.height(), full_page.width(), full_page.height(), full, windowed,
        full_screen_ms.size(), in_window_ms.size(), full_screen_paints);
    if (full_screen_paints < static_cast<int>(full_screen_ms.size())) {
        std::fprintf(
            stderr, "window_page_turn_bench: the panes were not repainted on every full screen turn\n");
        return 1;
    }
    PrintResult({ "Page turn in full screen " + std::to_string(screen.width()) + "×"
            + std::to_string(screen.height()) + " (Timer1Timer + scaled repaint)",
        Format("%.2f ms", full), "the same turn in the window " + Format("%.2f ms", windowed),
        full / windowed, 1.5 });
    return 0;
}
