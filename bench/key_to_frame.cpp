// Times a key to the new page on the X screen: gives a window the input
// focus, types the key through XTEST and reads a strip of the window off the
// screen (one XGetImage every 0.1 ms) until it shows the next page. Several
// windows take turns, one key each, in an order that alternates every round.
//
// Each window shows two pages in turn. Its first turn learns how the strip
// looks on each (it waits for any change, then for the screen to settle);
// every later turn waits until the strip is exactly the look of the page due,
// so a frame in between (a pane cleared, half a page) does not count.
//
// Usage: key_to_frame [options] --target WID X Y W H [--target ...]
//   --target WID X Y W H  a window and the strip to watch, in its coordinates
//   --turns N             measured turns of each window (default 15)
//   --key KEYS            the key (default space)
//   --settle MS           the pause before each key, after the focus (default 150)
//   --timeout S           the longest wait for a page (default 10)
// Prints one line per window, "turn_ms T T T ...", in the order given.

#include "x_keys.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

[[noreturn]] void Die(const std::string& message)
{
    std::fprintf(stderr, "key_to_frame: %s\n", message.c_str());
    std::exit(1);
}

struct Target {
    Window window = None;
    int x = 0, y = 0, width = 1, height = 1;
    std::vector<unsigned long> looks[2]; // the strip on the first page and on the next
    int shown = 0; // which of the two is on screen
    std::vector<double> turn_ms;
};

class ScreenReader {
public:
    ScreenReader()
        : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr) {
            Die("cannot open the display");
        }
    }
    ~ScreenReader() { XCloseDisplay(display_); }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    Display* display() const { return display_; }

    // The strip's pixels as the screen shows them now.
    std::vector<unsigned long> Strip(const Target& t)
    {
        int root_x = 0;
        int root_y = 0;
        Window child = None;
        const Window root = DefaultRootWindow(display_);
        XTranslateCoordinates(display_, t.window, root, t.x, t.y, &root_x, &root_y, &child);
        std::unique_ptr<XImage, ImageDestroyer> image(XGetImage(display_, root, root_x, root_y,
            static_cast<unsigned>(t.width), static_cast<unsigned>(t.height), AllPlanes, ZPixmap));
        if (!image) {
            Die("XGetImage failed (is the strip on the screen?)");
        }
        std::vector<unsigned long> pixels;
        pixels.reserve(static_cast<std::size_t>(t.width) * t.height);
        for (int y = 0; y < t.height; ++y) {
            for (int x = 0; x < t.width; ++x) {
                pixels.push_back(XGetPixel(image.get(), x, y));
            }
        }
        return pixels;
    }

private:
    Display* display_;
};

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Types the key and waits until `done` holds for the strip; the time from the
// key to the first look at the screen that did.
template <typename Done>
double TimeKey(ScreenReader& screen, Target& t, const std::vector<KeyCode>& keys, double timeout_s, Done done)
{
    const auto start = Clock::now();
    pavo::bench::TypeKeys(screen.display(), keys);
    const auto deadline = start + std::chrono::duration<double>(timeout_s);
    for (;;) {
        const auto looked = Clock::now();
        if (done(screen.Strip(t))) {
            return Milliseconds(looked - start);
        }
        if (looked > deadline) {
            Die("the window did not show its next page within the timeout");
        }
        std::this_thread::sleep_for(100us);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Target> targets;
    int turns = 15;
    std::string key = "space";
    int settle_ms = 150;
    double timeout_s = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](int ahead) {
            if (i + ahead >= argc) {
                Die("missing value after " + arg);
            }
            return argv[i + ahead];
        };
        if (arg == "--target") {
            Target t;
            t.window = static_cast<Window>(std::strtoul(value(1), nullptr, 0));
            t.x = std::atoi(value(2));
            t.y = std::atoi(value(3));
            t.width = std::max(1, std::atoi(value(4)));
            t.height = std::max(1, std::atoi(value(5)));
            targets.push_back(std::move(t));
            i += 5;
            continue;
        }
        const char* v = value(1);
        ++i;
        if (arg == "--turns") {
            turns = std::max(1, std::atoi(v));
        } else if (arg == "--key") {
            key = v;
        } else if (arg == "--settle") {
            settle_ms = std::max(0, std::atoi(v));
        } else if (arg == "--timeout") {
            timeout_s = std::atof(v);
        } else {
            Die("unknown option " + arg);
        }
    }
    if (targets.empty()) {
        Die("usage: key_to_frame [options] --target WID X Y W H [--target ...]");
    }
    ScreenReader screen;
    const std::vector<KeyCode> keys = pavo::bench::KeyCodes(screen.display(), key);
    if (keys.empty()) {
        Die("unknown key " + key);
    }
    const auto settle = std::chrono::milliseconds(settle_ms);

    // The first turn of each window learns its two pages' looks (from a
    // settled screen: 300 ms at least); the second shows the first page again.
    for (Target& t : targets) {
        pavo::bench::Focus(screen.display(), t.window);
        std::this_thread::sleep_for(std::max(settle, std::chrono::milliseconds(300)));
        t.looks[0] = screen.Strip(t);
        TimeKey(screen, t, keys, timeout_s, [&](const auto& strip) { return strip != t.looks[0]; });
        std::this_thread::sleep_for(std::max(settle, std::chrono::milliseconds(300)));
        t.looks[1] = screen.Strip(t);
        TimeKey(screen, t, keys, timeout_s, [&](const auto& strip) { return strip == t.looks[0]; });
    }
    for (int round = 0; round < turns; ++round) {
        for (std::size_t k = 0; k < targets.size(); ++k) {
            Target& t = targets[round % 2 == 0 ? k : targets.size() - 1 - k];
            pavo::bench::Focus(screen.display(), t.window);
            std::this_thread::sleep_for(settle);
            const std::vector<unsigned long>& next = t.looks[1 - t.shown];
            t.turn_ms.push_back(
                TimeKey(screen, t, keys, timeout_s, [&](const auto& strip) { return strip == next; }));
            t.shown = 1 - t.shown;
        }
    }
    for (const Target& t : targets) {
        std::printf("turn_ms");
        for (const double ms : t.turn_ms) {
            std::printf(" %.2f", ms);
        }
        std::printf("\n");
    }
    return 0;
}
