// The real window's page turn: TForm1::Timer1Timer() alone and with the
// repaint it causes (the posted update processed, the window painted and, on
// X, the frame drawn by the server), against the raw decode of the same
// picture; then the same turn in full screen (the page scaled to fit the
// screen, 1920 x 1080 offscreen) against the turn in the window.
// Offscreen by default; on X when QT_QPA_PLATFORM=xcb (the caller's screen).
// Usage: window_page_turn_bench [repetitions [window-only | full-screen-only]]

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
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// One page turn: the clock's tick alone, and the tick with the repaint it
// causes, up to the window system having drawn it.
struct TurnTimes {
    std::vector<double> handler_ms;
    std::vector<double> handler_cpu_ms; // the window's thread on a core
    std::vector<double> whole_ms;
    void Clear() { *this = {}; }
    void Append(const TurnTimes& more)
    {
        handler_ms.insert(handler_ms.end(), more.handler_ms.begin(), more.handler_ms.end());
        handler_cpu_ms.insert(handler_cpu_ms.end(), more.handler_cpu_ms.begin(), more.handler_cpu_ms.end());
        whole_ms.insert(whole_ms.end(), more.whole_ms.begin(), more.whole_ms.end());
    }
};

double ThreadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Every thread's time on a core.
double ProcessCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void TimeTurn(TForm1& form, TurnTimes& times)
{
    const double cpu_start = ThreadCpuMs();
    const auto start = Clock::now();
    form.Timer1Timer();
    const auto handled = Clock::now();
    times.handler_cpu_ms.push_back(ThreadCpuMs() - cpu_start);
    QApplication::processEvents();
    QGuiApplication::sync(); // the window system has the new frame
    const auto drawn = Clock::now();
    times.handler_ms.push_back(Milliseconds(handled - start));
    times.whole_ms.push_back(Milliseconds(drawn - start));
}

// Turns come a clock interval apart, not back to back: the program is idle in
// between, as it is for a reader, and the work it leaves to other threads
// then (reading the next picture ahead, scaling the preloaded page) is done
// by the next turn, as it is at a page clock's pace. (Waited for, so that the
// instruction counts under callgrind, where every thread is slow, are those
// of whole turns.)
void WaitForTheNextTurn(TForm1& form)
{
    QEventLoop idle;
    QTimer::singleShot(std::chrono::milliseconds(30), &idle, &QEventLoop::quit);
    idle.exec();
    form.pictures().WaitForPrefetch();
    form.Image1.WaitForScaling();
    form.Image2.WaitForScaling();
}

void BackToPageOneBeforeTheEnd(TForm1& form, int pages)
{
    if (form.counters().PageNo + 2 > pages) {
        form.N14Click();
        QApplication::processEvents();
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
    // "window-only": the windowed turns alone; "full-screen-only": the same
    // turns in full screen (for callgrind's count of every thread).
    const bool full_screen_only = argc > 2 && std::strcmp(argv[2], "full-screen-only") == 0;
    const bool window_only = full_screen_only || (argc > 2 && std::strcmp(argv[2], "window-only") == 0);

    const bool on_x = QGuiApplication::platformName() == QLatin1String("xcb");
    const std::string where = on_x ? "on X (Xvfb)" : "offscreen";

    constexpr int kPages = 40;
    StoryFolder story(640, 480, kPages);
    FailingBoxes boxes;
    TurnTimes window;
    std::vector<double> raw_ms;
    std::vector<double> raw_cpu_ms; // every thread, with the pause after it
    std::vector<double> window_cpu_ms; // every thread, with the pause after the turn
    int paints = 0;
    TurnTimes in_window;
    TurnTimes full_screen;
    int full_screen_paints = 0;
    QSize screen;
    QRect full_page;
    {
        TForm1::Options options;
        options.end_application = [] {};
        TForm1 form(story.root(), boxes, std::make_unique<SdlMusicDevice>(), std::move(options));
        form.ShowCentred();
        QApplication::processEvents();
        if (full_screen_only) {
            form.ToggleFullScreen();
            QApplication::processEvents();
        }
        PaintCounter counter;
        form.Image1.installEventFilter(&counter);
        form.Image2.installEventFilter(&counter);

        std::vector<std::uint8_t> rgb;
        for (int i = -1; i < repetitions; ++i) {
            BackToPageOneBeforeTheEnd(form, kPages);
            const auto next_picture = story.PictureOfPage(form.counters().PageNo + 2);
            // Each also on the cores of every thread, up to the end of the
            // pause after it, by when the turn's work on other threads is done.
            const auto run_raw = [&] {
                WaitForTheNextTurn(form); // the same conditions as the turn's
                const double cpu = ProcessCpuMs();
                raw_ms.push_back(TimeMs([&] { RawReadAndVisibleDecode(next_picture, rgb); }));
                WaitForTheNextTurn(form);
                raw_cpu_ms.push_back(ProcessCpuMs() - cpu);
            };
            const auto run_window = [&] {
                WaitForTheNextTurn(form);
                const double cpu = ProcessCpuMs();
                TimeTurn(form, window);
                WaitForTheNextTurn(form);
                window_cpu_ms.push_back(ProcessCpuMs() - cpu);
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
                raw_cpu_ms.clear();
                window_cpu_ms.clear();
                window.Clear();
                counter.paints = 0;
            }
        }
        paints = counter.paints;

        // Full screen against the window, in alternating blocks of turns.
        screen = form.screen()->geometry().size();
        constexpr int kBlock = 5;
        for (int round = -1; !window_only && round * kBlock < repetitions; ++round) {
            for (int phase = 0; phase < 2; ++phase) {
                const bool full = (phase == 1) == (round % 2 == 0);
                if (full != form.FullScreen()) {
                    form.ToggleFullScreen();
                    QApplication::processEvents();
                    full_page = form.FullScreen() ? form.ShownPage() : full_page;
                }
                TurnTimes block;
                counter.paints = 0;
                for (int turn = 0; turn < kBlock; ++turn) {
                    BackToPageOneBeforeTheEnd(form, kPages);
                    WaitForTheNextTurn(form);
                    TimeTurn(form, block);
                }
                if (round < 0) {
                    continue; // warming up
                }
                (full ? full_screen : in_window).Append(block);
                full_screen_paints += full ? counter.paints : 0;
            }
        }
        if (form.FullScreen()) {
            form.ToggleFullScreen();
        }
    }

    const double handler = Median(window.handler_ms);
    const double whole = Median(window.whole_ms);
    const double raw = Median(raw_ms);
    std::printf("window page turn 640×480 %s: Timer1Timer %.2f ms (on the core %.2f ms), with the repaint "
                "%.2f ms, raw decode %.2f ms (medians of %d; %d pane paints)\n",
        where.c_str(), handler, Median(window.handler_cpu_ms), whole, raw, repetitions, paints);
    if (paints < repetitions) {
        std::fprintf(stderr, "window_page_turn_bench: the panes were not repainted on every turn\n");
        return 1;
    }
    const std::string raw_reference = "raw read + decode of the shown 640×480 " + Format("%.2f ms", raw);
    if (on_x) {
        PrintResult({ "Page-turn handler 640×480, real window " + where + " (Timer1Timer)",
            Format("%.2f ms", handler), raw_reference, handler / raw, 1.2 });
    }
    PrintResult({ "Page turn 640×480, real window " + where + " (Timer1Timer + repaint)",
        Format("%.2f ms", whole), raw_reference, whole / raw, on_x ? 1.6 : 0 });
    // The idle pause after each is in both; on X the server's work is not.
    const double turn_cpu = Median(window_cpu_ms);
    const double raw_cpu = Median(raw_cpu_ms);
    PrintResult({ "  its CPU time, every thread (handler, repaint, read-ahead; the pause after it)",
        Format("%.2f ms", turn_cpu),
        "raw read + decode of the shown 640×480, the same " + Format("%.2f ms", raw_cpu), turn_cpu / raw_cpu,
        0 });
    if (window_only) {
        return 0;
    }

    const double full = Median(full_screen.whole_ms);
    const double windowed = Median(in_window.whole_ms);
    std::printf("full screen page turn %s on %d×%d (page %d×%d): %.2f ms, in the window %.2f ms "
                "(medians of %zu and %zu; %d pane paints)\n",
        where.c_str(), screen.width(), screen.height(), full_page.width(), full_page.height(), full, windowed,
        full_screen.whole_ms.size(), in_window.whole_ms.size(), full_screen_paints);
    if (full_screen_paints < static_cast<int>(full_screen.whole_ms.size())) {
        std::fprintf(
            stderr, "window_page_turn_bench: the panes were not repainted on every full screen turn\n");
        return 1;
    }
    PrintResult({ "Page turn in full screen " + std::to_string(screen.width()) + "×"
            + std::to_string(screen.height()) + " " + where + " (Timer1Timer + scaled repaint)",
        Format("%.2f ms", full), "the same turn in the window " + Format("%.2f ms", windowed),
        // On X the server also copies the 4.9 times as many pixels of the
        // full-screen page: shown beside, the program's own cost is measured
        // offscreen.
        full / windowed, on_x ? 0 : 1.5 });
    return 0;
}
