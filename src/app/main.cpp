#include "app/application_icon.h"
#include "app/command_line.h"
#include "app/japanese_font.h"
#include "app/qt_message_boxes.h"
#include "app/qt_text_width.h"
#include "app/story_dialog.h"
#include "app/tform1.h"
#include "check/story_check.h"
#include "core/application_title.h"
#include "core/diagnostic_line.h"
#include "core/program_errors.h"
#include "core/story_root.h"
#include "music/audio_module_loader.h"
#include "music/deferred_media_device.h"
#include "reader/story_reader.h"
#include "settings/settings_files.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// The raw bytes of the argument that reads as `decoded`: a story's folder
// name need not be valid in the locale's encoding.
std::filesystem::path RawArgument(int argc, char* argv[], const std::filesystem::path& decoded)
{
    for (int i = argc - 1; i > 0; --i) {
        if (QFile::encodeName(QString::fromLocal8Bit(argv[i])).toStdString() == decoded.native()) {
            return argv[i];
        }
    }
    return decoded;
}

// Standard error set aside: the mixer's decoders and the synthesizer note
// what they meet there, which is no finding.
class QuietStandardError {
public:
    QuietStandardError()
    {
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) {
            ::dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            ::close(null);
        }
    }
    ~QuietStandardError()
    {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
};

// Checks the story and prints the findings: no window, no display, no sound
// heard. Qt is there for the text lines' font metrics only; sounds are opened
// by the player's own music device on SDL's dummy output.
int CheckStoryCommand(int argc, char* argv[], const pavo::CommandLine& command)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    // The findings are all the check says: Qt's notes on what the
    // environment lacks (XDG_RUNTIME_DIR, a display) are not about the story.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QGuiApplication application(argc, argv);
    pavo::RegisterJapaneseFontSubstitutes();
    const std::filesystem::path root = pavo::StoryRootFor(
        command.story.empty() ? std::filesystem::path(".") : RawArgument(argc, argv, command.story));
    pavo::QtTextWidth width;
    pavo::CheckReport report;
    {
        const QuietStandardError quiet;
        pavo::SoundOpening sounds;
        const pavo::LoadedAudioModule loaded = pavo::LoadAudioModuleFrom(
            pavo::AudioModulePlaces(pavo::RunningExecutable(), PAVO_AUDIO_MODULE_DIR));
        std::unique_ptr<pavo::MediaDevice> device;
        if (loaded.module == nullptr) {
            sounds.why_no_device = loaded.why_not;
        } else {
            try {
                device = loaded.module->make_device();
                loaded.module->prepare_midi(*device);
                sounds.device = device.get();
            } catch (const std::exception& error) {
                sounds.why_no_device = pavo::DetailOf(error);
            }
        }
        report = pavo::CheckStory(root, width, std::move(sounds));
    }
    const std::string out = command.json ? pavo::FormatFindingsJson(report) : pavo::FormatFindings(report);
    std::fputs(out.c_str(), stdout);
    return pavo::CheckExitStatus(report);
}

// Calls `then` once, from the event loop, after the first time the window is
// painted: page 1 is on the screen by then.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> then)
        : window_(window)
        , then_(std::move(then))
    {
        window_.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Paint) {
            window_.removeEventFilter(this);
            QTimer::singleShot(0, this, then_);
        }
        return false;
    }

private:
    QWidget& window_;
    std::function<void()> then_;
};

// The music device's module, loaded now: beside the program in the build
// tree, or in the installed library folder. Without it the story is silent,
// and standard error says why.
const pavo::AudioModule* LoadMusicModule()
{
    const pavo::LoadedAudioModule loaded = pavo::LoadAudioModuleFrom(
        pavo::AudioModulePlaces(pavo::RunningExecutable(), PAVO_AUDIO_MODULE_DIR));
    if (loaded.module == nullptr) {
        const std::string line = pavo::DiagnosticLine(pavo::MessageBoxes::Kind::Information, {},
                                     "music is off: " + loaded.why_not)
            + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
    }
    return loaded.module;
}

// What waits until page 1 is on screen: the window icon, and the music device
// taking over page 1's cue from the stand-in. (The start-up benchmark counts
// the instructions up to this function.)
[[gnu::noinline]] void AfterPageOneIsPainted(pavo::TForm1& form, pavo::DeferredMediaDevice& music)
{
    pavo::UseApplicationIcon();
    const pavo::AudioModule* module = LoadMusicModule();
    if (module == nullptr || form.Ending()) {
        return;
    }
    pavo::MediaDevice* device = nullptr;
    form.ConnectMusicDevice(music, [module, &device] {
        std::unique_ptr<pavo::MediaDevice> made = module->make_device();
        device = made.get();
        return made;
    });
    // The soundfont is parsed off the window's thread.
    if (device != nullptr && !form.Ending()) {
        module->prepare_midi(*device);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const pavo::CommandLine command = pavo::ParseCommandLine(arguments);
    if (command.action == pavo::CommandLine::Action::Exit) {
        std::fputs(command.standard_output.c_str(), stdout);
        std::fputs(command.standard_error.c_str(), stderr);
        return command.exit_status;
    }
    if (command.action == pavo::CommandLine::Action::Check) {
        return CheckStoryCommand(argc, argv, command);
    }

    QApplication application(argc, argv);
    const QString title = QString::fromStdString(
        pavo::ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
    QCoreApplication::setApplicationName(title);
    pavo::RegisterJapaneseFontSubstitutes();
    pavo::QtMessageBoxes boxes(title);

    // Without a story argument the story is the working directory's, named
    // relatively so that every path shown stays relative to it.
    std::filesystem::path root = ".";
    const pavo::SettingsPlaces places = pavo::SettingsPlacesFrom();
    if (command.action == pavo::CommandLine::Action::Choose) {
        // A folder without a story asks again; cancelling ends the program.
        for (;;) {
            const auto folder = pavo::ChooseStoryFolder(nullptr, places);
            if (!folder) {
                return 0;
            }
            root = pavo::StoryRootFor(*folder);
            const std::string why = pavo::StoryReader::WhyNoStory(root);
            if (why.empty()) {
                break;
            }
            boxes.InformationBox(pavo::kScenarioMissingMessage, why);
        }
    } else if (!command.story.empty()) {
        root = pavo::StoryRootFor(RawArgument(argc, argv, command.story));
    }

    // Every way out, errors included, ends here with status 0 after the
    // window and its controls (the music device among them) are destroyed.
    try {
        pavo::TForm1::Options options;
        options.few_colours = QGuiApplication::primaryScreen()->depth() <= 8;
        options.places = places;
        // The music device comes once page 1 is painted: a stand-in takes
        // page 1's cue meanwhile.
        auto stand_in = std::make_unique<pavo::DeferredMediaDevice>();
        pavo::DeferredMediaDevice& music = *stand_in;
        pavo::TForm1 form(root, boxes, std::move(stand_in), std::move(options));
        if (command.resume) {
            form.N15.trigger();
        } else if (command.page != 0) {
            form.GoToPage(command.page);
        }
        // A story stop in the resume has shown its box: no window.
        if (form.Ending()) {
            return 0;
        }
        const AfterFirstPaint after_page_one(form, [&form, &music] { AfterPageOneIsPainted(form, music); });
        form.ShowCentred();
        if (command.full_screen) {
            form.ToggleFullScreen();
        }
        QApplication::exec();
    } catch (const pavo::ProcessExit&) {
    } catch (const std::exception& error) {
        boxes.ErrorBox(error.what(), "error: " + pavo::DetailOf(error));
    } catch (...) {
        boxes.ErrorBox({}, "error: an unknown error");
    }
    return 0;
}
