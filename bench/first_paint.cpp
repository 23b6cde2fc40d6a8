// Launches a program and measures when its first frame reaches the X screen:
// it reads columns of the root window (one XGetImage each) every millisecond
// until one of them holds a run of pixels of the expected colour. The program
// itself needs no help from the benchmark.
//
// Usage: first_paint [options] -- PROGRAM [ARG...]
//   --column X       a screen column to watch (repeatable; default 400)
//   --colour R,G,B   the colour that shows the frame is there (default 0,0,0)
//   --tolerance N    per channel (default 24)
//   --run N          how many pixels in a row must match (default 40)
//   --root R,G,B     paints the bare screen this colour first (default 255,255,255)
//   --timeout S      give up after S seconds (default 20)
//   --hold MS        after the paint, wait MS and print the program's memory
//   --audio FILE     also watch FILE, the capture of SDL's disk output (16-bit
//                    stereo at 44.1 kHz), for the first audible sample
//   --quit-key KEYS  then, instead of ending the program, types KEYS (ctrl+q)
//                    into the window that shows the frame and waits for the
//                    program to end by itself
// Prints "first_paint_ms=T" (and "audible_ms=T", "vmrss_kb=N vmhwm_kb=N",
// "exit_status=N"), then ends the program. Times run from the launch.

#include "x_keys.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Colour {
    int r = 0, g = 0, b = 0;
};

struct Options {
    std::vector<int> columns;
    Colour colour;
    int tolerance = 24;
    int run = 40;
    Colour root { 255, 255, 255 };
    double timeout_s = 20;
    int hold_ms = -1;
    std::string audio;
    std::string quit_key;
    char** command = nullptr;
};

[[noreturn]] void Die(const std::string& message)
{
    std::fprintf(stderr, "first_paint: %s\n", message.c_str());
    std::exit(1);
}

Colour ParseColour(const char* text)
{
    Colour c;
    if (std::sscanf(text, "%d,%d,%d", &c.r, &c.g, &c.b) != 3) {
        Die(std::string("not a colour R,G,B: ") + text);
    }
    return c;
}

Options Parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            if (i + 1 >= argc) {
                Die("no program after --");
            }
            o.command = argv + i + 1;
            break;
        }
        if (i + 1 >= argc) {
            Die("missing value after " + arg);
        }
        const char* value = argv[++i];
        if (arg == "--column") {
            o.columns.push_back(std::atoi(value));
        } else if (arg == "--colour") {
            o.colour = ParseColour(value);
        } else if (arg == "--tolerance") {
            o.tolerance = std::atoi(value);
        } else if (arg == "--run") {
            o.run = std::atoi(value);
        } else if (arg == "--root") {
            o.root = ParseColour(value);
        } else if (arg == "--timeout") {
            o.timeout_s = std::atof(value);
        } else if (arg == "--hold") {
            o.hold_ms = std::atoi(value);
        } else if (arg == "--audio") {
            o.audio = value;
        } else if (arg == "--quit-key") {
            o.quit_key = value;
        } else {
            Die("unknown option " + arg);
        }
    }
    if (o.command == nullptr) {
        Die("usage: first_paint [options] -- PROGRAM [ARG...]");
    }
    if (o.columns.empty()) {
        o.columns.push_back(400);
    }
    return o;
}

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

class ScreenReader {
public:
    ScreenReader()
        : display_(XOpenDisplay(nullptr))
    {
        if (!display_) {
            Die("cannot open the display");
        }
        root_ = DefaultRootWindow(display_.get());
        height_ = DisplayHeight(display_.get(), DefaultScreen(display_.get()));
        width_ = DisplayWidth(display_.get(), DefaultScreen(display_.get()));
    }

    void PaintRoot(Colour c)
    {
        XColor colour {};
        colour.red = static_cast<unsigned short>(c.r * 257);
        colour.green = static_cast<unsigned short>(c.g * 257);
        colour.blue = static_cast<unsigned short>(c.b * 257);
        colour.flags = DoRed | DoGreen | DoBlue;
        XAllocColor(display_.get(), DefaultColormap(display_.get(), DefaultScreen(display_.get())), &colour);
        XSetWindowBackground(display_.get(), root_, colour.pixel);
        XClearWindow(display_.get(), root_);
        XSync(display_.get(), False);
    }

    // The row where column x holds `run` pixels in a row near the colour.
    std::optional<int> RowInColumn(int x, const Options& o)
    {
        if (x < 0 || x >= width_) {
            Die("column outside the screen");
        }
        std::unique_ptr<XImage, ImageDestroyer> image(
            XGetImage(display_.get(), root_, x, 0, 1, static_cast<unsigned>(height_), AllPlanes, ZPixmap));
        if (!image) {
            Die("XGetImage failed");
        }
        int in_a_row = 0;
        for (int y = 0; y < height_; ++y) {
            const unsigned long pixel = XGetPixel(image.get(), 0, y);
            const Colour c { Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                Channel(pixel, image->blue_mask) };
            const bool near = std::abs(c.r - o.colour.r) <= o.tolerance
                && std::abs(c.g - o.colour.g) <= o.tolerance && std::abs(c.b - o.colour.b) <= o.tolerance;
            in_a_row = near ? in_a_row + 1 : 0;
            if (in_a_row >= o.run) {
                return y;
            }
        }
        return std::nullopt;
    }

    // A point of the frame on the screen, when one of the columns shows it.
    std::optional<std::pair<int, int>> Shows(const Options& o)
    {
        for (const int x : o.columns) {
            if (const auto y = RowInColumn(x, o)) {
                return std::pair { x, *y };
            }
        }
        return std::nullopt;
    }

    Display* display() const { return display_.get(); }

private:
    static int Channel(unsigned long pixel, unsigned long mask)
    {
        if (mask == 0) {
            return 0;
        }
        int shift = 0;
        while (((mask >> shift) & 1) == 0) {
            ++shift;
        }
        const unsigned long value = (pixel & mask) >> shift;
        const unsigned long top = mask >> shift;
        return static_cast<int>(value * 255 / top);
    }

    std::unique_ptr<Display, DisplayCloser> display_;
    Window root_;
    int width_ = 0;
    int height_ = 0;
};

// Reads what SDL's disk output has added to its capture since the last look
// and notes when the first sample above the threshold (-40 dBFS) was played.
// The disk output writes one buffer at a time and then sleeps for as long as
// it lasts, as a sound card would play it: a sample k bytes into the bytes
// seen at time t is heard at t + k / (bytes per second).
class CaptureWatcher {
public:
    explicit CaptureWatcher(std::string path)
        : path_(std::move(path))
    {
    }
    ~CaptureWatcher()
    {
        if (file_) {
            std::fclose(file_);
        }
    }
    CaptureWatcher(const CaptureWatcher&) = delete;
    CaptureWatcher& operator=(const CaptureWatcher&) = delete;

    bool Heard() const { return audible_ms_ >= 0; }
    double AudibleMs() const { return audible_ms_; }

    void Look(double now_ms)
    {
        if (Heard()) {
            return;
        }
        if (!file_ && !(file_ = std::fopen(path_.c_str(), "rb"))) {
            return; // not made yet
        }
        std::int16_t samples[4096];
        std::size_t seen = 0; // bytes in this look
        for (;;) {
            std::clearerr(file_);
            const std::size_t got = std::fread(samples, sizeof samples[0], std::size(samples), file_);
            for (std::size_t i = 0; i < got; ++i) {
                if (std::abs(samples[i]) > kThreshold) {
                    audible_ms_ = now_ms + 1000.0 * static_cast<double>(seen + i * 2) / kBytesPerSecond;
                    return;
                }
            }
            seen += got * 2;
            if (got < std::size(samples)) {
                // A half-written sample is read again next time.
                std::fseek(file_, -static_cast<long>(std::ftell(file_) % 2), SEEK_CUR);
                return;
            }
        }
    }

private:
    static constexpr int kThreshold = 327; // 1 % of full scale
    static constexpr double kBytesPerSecond = 44100.0 * 2 * 2;
    std::string path_;
    std::FILE* file_ = nullptr;
    double audible_ms_ = -1;
};

std::string StatusField(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::to_string(std::atol(line.c_str() + field.size() + 1));
        }
    }
    return "?";
}

// Waits up to `limit` for the program to end; its wait status, or none.
std::optional<int> WaitForEnd(pid_t pid, std::chrono::duration<double> limit)
{
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (Clock::now() > deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(1ms);
    }
    return status;
}

void EndProgram(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    const Options o = Parse(argc, argv);
    ScreenReader screen;
    screen.PaintRoot(o.root);

    // The window of a previous run must be gone first.
    const auto clear_deadline = Clock::now() + 5s;
    while (screen.Shows(o)) {
        if (Clock::now() > clear_deadline) {
            Die("the colour is on screen before the launch");
        }
        std::this_thread::sleep_for(10ms);
    }

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        Die("fork failed");
    }
    if (pid == 0) {
        execvp(o.command[0], o.command);
        std::fprintf(stderr, "first_paint: cannot run %s: %s\n", o.command[0], std::strerror(errno));
        _exit(127);
    }

    const auto since_start
        = [start] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
    std::optional<CaptureWatcher> capture;
    if (!o.audio.empty()) {
        capture.emplace(o.audio);
    }
    const auto deadline = start + std::chrono::duration<double>(o.timeout_s);
    double paint_ms = -1;
    std::pair<int, int> frame_point;
    while (Clock::now() < deadline) {
        if (capture) {
            capture->Look(since_start());
        }
        if (const auto point = screen.Shows(o)) {
            paint_ms = since_start();
            frame_point = *point;
            break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            Die("the program ended before its first paint (status " + std::to_string(status) + ")");
        }
        std::this_thread::sleep_for(1ms);
    }
    if (paint_ms < 0) {
        EndProgram(pid);
        Die("no paint within the timeout");
    }
    std::printf("first_paint_ms=%.1f\n", paint_ms);
    if (capture) {
        while (!capture->Heard() && Clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
            capture->Look(since_start());
        }
        if (!capture->Heard()) {
            EndProgram(pid);
            Die("nothing audible in " + o.audio + " within the timeout");
        }
        std::printf("audible_ms=%.1f\n", capture->AudibleMs());
    }
    if (o.hold_ms >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(o.hold_ms));
        std::printf("vmrss_kb=%s vmhwm_kb=%s\n", StatusField(pid, "VmRSS").c_str(),
            StatusField(pid, "VmHWM").c_str());
    }
    if (!o.quit_key.empty()) {
        Display* display = screen.display();
        const std::vector<KeyCode> keys = pavo::bench::KeyCodes(display, o.quit_key);
        const Window window = pavo::bench::WindowAt(display, frame_point.first, frame_point.second);
        if (keys.empty() || window == None) {
            EndProgram(pid);
            Die(keys.empty() ? "unknown keys " + o.quit_key : "no window shows the frame");
        }
        pavo::bench::Focus(display, window);
        pavo::bench::TypeKeys(display, keys);
        const auto status = WaitForEnd(pid, deadline - Clock::now());
        if (!status) {
            EndProgram(pid);
            Die("the program did not end after " + o.quit_key);
        }
        std::printf("exit_status=%d\n", WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status));
        return 0;
    }
    std::fflush(stdout);
    EndProgram(pid);
    return 0;
}
