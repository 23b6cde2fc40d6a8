// The least a window like the player's costs: a QMainWindow with a menu bar
// and a black 640×480 area, no pictures, no sound. The reference for the
// start-up time and the memory of the real program.
//
// minimal_window --sound FILE also does the least a player on this stack
// must do before it shows a page with a sound: it loads SDL2_mixer on a
// thread while the window is made (once the toolkit has started, as the
// player does), opens the audio output and FILE, and starts FILE before the
// window shows. That is the floor under the player's start with a sound cue.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>
#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <thread>

namespace {

// The mixer, loaded at run time as the player's music module loads it, so
// that the window alone links none of it.
class Mixer {
public:
    // Loads the mixer, opens the output and `file`; empty when all worked.
    std::string Open(const char* file)
    {
        library_ = ::dlopen("libSDL2_mixer-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (!library_)
            return ::dlerror();
        const auto set_hint = Find<SDL_bool (*)(const char*, const char*)>("SDL_SetHint");
        const auto init = Find<int (*)(int)>("Mix_Init");
        const auto init_audio = Find<int (*)(Uint32)>("SDL_InitSubSystem");
        const auto open_audio = Find<int (*)(int, Uint16, int, int)>("Mix_OpenAudio");
        const auto load = Find<Mix_Music* (*)(const char*)>("Mix_LoadMUS");
        play_ = Find<int (*)(Mix_Music*, int)>("Mix_PlayMusic");
        const auto error = Find<const char* (*)()>("SDL_GetError");
        if (!set_hint || !init || !init_audio || !open_audio || !load || !play_ || !error)
            return "a mixer function is missing";
        set_hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC | MIX_INIT_MID);
        if (init_audio(SDL_INIT_AUDIO) != 0 || open_audio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0)
            return error();
        music_ = load(file);
        return music_ ? "" : error();
    }

    bool Play() { return play_(music_, -1) == 0; }

private:
    template <typename Function> Function Find(const char* name)
    {
        return reinterpret_cast<Function>(::dlsym(library_, name));
    }

    void* library_ = nullptr;
    int (*play_)(Mix_Music*, int) = nullptr;
    Mix_Music* music_ = nullptr;
};

} // namespace

int main(int argc, char* argv[])
{
    const char* sound = argc == 3 && std::strcmp(argv[1], "--sound") == 0 ? argv[2] : nullptr;
    QApplication application(argc, argv);
    Mixer mixer;
    std::string refusal;
    std::thread loading;
    if (sound)
        loading = std::thread([&] { refusal = mixer.Open(sound); });

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("minimal"));
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("&Run"));
    menu->addAction(QStringLiteral("&Quit"), &application, &QApplication::quit);
    QWidget area;
    area.setFixedSize(640, 480);
    area.setAutoFillBackground(true);
    QPalette black = area.palette();
    black.setColor(QPalette::Window, Qt::black);
    area.setPalette(black);
    window.setCentralWidget(&area);

    if (sound) {
        loading.join();
        if (!refusal.empty() || !mixer.Play()) {
            std::fprintf(stderr, "minimal_window: %s: %s\n", sound, refusal.c_str());
            return 1;
        }
    }
    window.show();
    return QApplication::exec();
}
