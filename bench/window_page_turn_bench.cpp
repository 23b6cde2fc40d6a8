// The real window's page turn, offscreen: TForm1::Timer1Timer() and the
// repaint it causes (the posted update processed, the window painted into its
// backing store), against the raw decode of the same picture.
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
#include <cstdlib>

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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) {
        qputenv("SDL_AUDIODRIVER", "dummy");
    }
    QApplication application(argc, argv);
    RegisterJapaneseFontSubstitutes();
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;

    constexpr int kPages = 40;
    StoryFolder story(640, 480, kPages);
    FailingBoxes boxes;
    std::vector<double> window_ms;
    std::vector<double> raw_ms;
    int paints = 0;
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
    return 0;
}
