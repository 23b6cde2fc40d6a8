#include "app/application_icon.h"
#include "app/background_check.h"
#include "app/command_line.h"
#include "app/japanese_font.h"
#include "app/qt_message_boxes.h"
#include "app/qt_picture_embedding.h"
#include "app/qt_text_width.h"
#include "app/qt_translations.h"
#include "app/story_dialog.h"
#include "app/tform1.h"
#include "audio/sdl_music_device.h"
#include "check/story_check.h"
#include "check/story_transcript.h"
#include "core/application_title.h"
#include "core/program_errors.h"
#include "core/story_root.h"
#include "music/media_device_owner.h"
#include "reader/story_reader.h"
#include "settings/settings_files.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace {

// The desktop entry's name without ".desktop": the window's app id on
// Wayland, which docks match with the entry.
constexpr const char* kDesktopFileName = "io.github.pavolinde.Pavolinde";

// Writes `text` to standard output, and says on standard error when it could
// not be written (a full disk, a closed pipe): a help or a version that never
// arrived is not a success.
bool WriteStandardOutput(const std::string& text)
{
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) {
        return true;
    }
    const int error = errno;
    std::fprintf(stderr, "pavolinde: write error: %s\n", std::strerror(error));
    return false;
}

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

// Standard error set aside: the decoders (libsndfile's MP3 decoder) note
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
// as the player opens them, without an audio output.
int CheckStoryCommand(int argc, char* argv[], const pavo::CommandLine& command)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The findings are all the check says: Qt's notes on what the
    // environment lacks (XDG_RUNTIME_DIR, a display) are not about the story.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QGuiApplication application(argc, argv);
    pavo::RegisterJapaneseFontSubstitutes();
    const std::filesystem::path argument
        = command.story.empty() ? std::filesystem::path(".") : RawArgument(argc, argv, command.story);
    const std::filesystem::path root = pavo::StoryRootAsGiven(argument, pavo::StoryRootFor(argument));
    pavo::QtTextWidth width;
    pavo::CheckReport report;
    {
        const QuietStandardError quiet;
        report = pavo::CheckStory(root, width);
    }
    const std::string out = command.json ? pavo::FormatFindingsJson(report) : pavo::FormatFindings(report);
    std::fputs(out.c_str(), stdout);
    return pavo::CheckExitStatus(report);
}

// Writes the story's pages (--transcript): one HTML page with their pictures
// as shown, or their text to standard output. No window, no display, no
// sound: Qt is there to encode the pictures.
int TranscriptCommand(int argc, char* argv[], const pavo::CommandLine& command)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QGuiApplication application(argc, argv);
    const std::filesystem::path argument
        = command.story.empty() ? std::filesystem::path(".") : RawArgument(argc, argv, command.story);
    const std::filesystem::path root = pavo::StoryRootAsGiven(argument, pavo::StoryRootFor(argument));
    const bool text = command.transcript == "-";
    std::ofstream file;
    if (!text) {
        file.open(command.transcript, std::ios::binary | std::ios::trunc);
        if (!file) {
            const int error = errno;
            std::fprintf(
                stderr, "pavolinde: cannot write %s: %s\n", command.transcript.c_str(), std::strerror(error));
            return 1;
        }
    }
    std::ostringstream standard_output;
    std::ostream& out = text ? static_cast<std::ostream&>(standard_output) : file;
    pavo::QtPictureEmbedding pictures;
    std::string why;
    if (!pavo::WriteTranscript(root, text ? nullptr : &pictures, out, why)) {
        std::fprintf(stderr, "pavolinde: %s\n", why.c_str());
        return 2;
    }
    if (text) {
        return WriteStandardOutput(standard_output.str()) ? 0 : 1;
    }
    file.close();
    if (!file) {
        std::fprintf(stderr, "pavolinde: cannot write %s\n", command.transcript.c_str());
        return 1;
    }
    return 0;
}

// The toolkit's part of the program: the story chooser when asked for, then
// the story's window until it closes. Every way out, errors included, ends
// here after the window and its controls are destroyed; the story's sound
// stops with them. Every story plays on the device of `music`.
void ShowStory(const pavo::CommandLine& command, std::filesystem::path root, pavo::MediaDeviceOwner& music)
{
    const QString title = QString::fromStdString(
        pavo::ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
    QCoreApplication::setApplicationName(title);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    const std::unique_ptr<QTranslator> qt_texts = pavo::InstallQtTranslations(QLocale());
    pavo::RegisterJapaneseFontSubstitutes();
    pavo::QtMessageBoxes boxes(title);

    // Without a story argument the story is the working directory's, named
    // relatively so that every path shown stays relative to it.
    const pavo::SettingsPlaces places = pavo::SettingsPlacesFrom();
    if (command.action == pavo::CommandLine::Action::Choose) {
        // A folder without a story asks again; cancelling ends the program.
        for (;;) {
            const auto folder = pavo::ChooseStoryFolder(nullptr, places);
            if (!folder) {
                return;
            }
            root = pavo::StoryRootFor(*folder);
            const std::string why = pavo::StoryReader::WhyNoStory(root);
            if (why.empty()) {
                break;
            }
            boxes.InformationBox(pavo::kScenarioMissingMessage, why);
        }
    }

    // Every way out, errors included, ends here with status 0 after the
    // window and its controls are destroyed.
    try {
        pavo::TForm1::Options options;
        options.few_colours = QGuiApplication::primaryScreen()->depth() <= 8;
        options.places = places;
        // The launcher's ways keep the page for carrying on; the story in
        // the working directory writes nothing but its bookmark.
        options.keep_reading_place = !command.story.empty()
            || command.action == pavo::CommandLine::Action::Choose || command.continue_reading;
        // F5 and --watch tell the author what the checker finds in the story
        // read again, the story given on the command line named as given.
        const std::filesystem::path given = command.action == pavo::CommandLine::Action::Choose ? root
            : command.story.empty()                                                             ? "."
                                    : command.story;
        options.check_story = [given, start = root](const std::filesystem::path& story) {
            pavo::QtTextWidth width;
            return pavo::CheckStory(story == start ? pavo::StoryRootAsGiven(given, story) : story, width);
        };
        options.findings_found = [](const pavo::CheckReport& report) {
            std::fputs(pavo::FormatFindings(report).c_str(), stderr);
            std::fflush(stderr);
        };
        options.authoring = command.watch || command.page != 0;
        options.watch = command.watch;
        pavo::TForm1 form(root, boxes, music, std::move(options));
        if (command.resume) {
            form.N15.trigger();
        } else if (command.page != 0) {
            form.GoToPage(command.page);
        } else if (command.continue_reading) {
            form.ContinueReading();
        }
        // A story stop in the resume has shown its box: no window.
        if (form.Ending()) {
            return;
        }
        pavo::UseApplicationIcon();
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
}

// Ends the process with `status` once the toolkit has closed down (the
// window is gone, the clipboard handed on). What is left is memory, the
// audio output (closing it would wait for SDL's drain), and the finalisers
// of some hundred libraries: the system ends all of it at once, faster than
// running it would. Output still buffered is written first.
[[noreturn]] void ExitSkippingFinalisers(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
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
        const bool written = WriteStandardOutput(command.standard_output);
        std::fputs(command.standard_error.c_str(), stderr);
        return written ? command.exit_status : 1;
    }
    if (command.action == pavo::CommandLine::Action::Check) {
        ExitSkippingFinalisers(CheckStoryCommand(argc, argv, command));
    }
    if (command.action == pavo::CommandLine::Action::Transcript) {
        ExitSkippingFinalisers(TranscriptCommand(argc, argv, command));
    }

    std::filesystem::path root = ".";
    if (command.action != pavo::CommandLine::Action::Choose && !command.story.empty()) {
        root = pavo::StoryRootFor(RawArgument(argc, argv, command.story));
    }
    // The run's music device, made by the first cue that opens a sound file,
    // is never destroyed: the process ends with it playing nothing.
    pavo::MediaDeviceOwner music(pavo::MakeMusicDevice);
    {
        QApplication application(argc, argv);
        ShowStory(command, std::move(root), music);
        // F5's check, still running, needs the toolkit's fonts: the process
        // ends under it rather than waiting for it.
        if (pavo::BackgroundCheck::AnyRunning()) {
            ExitSkippingFinalisers(0);
        }
    }
    ExitSkippingFinalisers(0);
}
