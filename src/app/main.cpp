#include "app/japanese_font.h"
#include "app/qt_message_boxes.h"
#include "app/tform1.h"
#include "audio/sdl_music_device.h"
#include "core/application_title.h"
#include "core/program_errors.h"

#include <QApplication>
#include <QScreen>
#include <exception>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString title = QString::fromStdString(
        pavo::ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
    QCoreApplication::setApplicationName(title);
    pavo::RegisterJapaneseFontSubstitutes();
    pavo::QtMessageBoxes boxes(title);

    // Every way out, errors included, ends here with status 0 after the
    // window and its controls (the music device among them) are destroyed.
    try {
        pavo::TForm1::Options options;
        options.few_colours = QGuiApplication::primaryScreen()->depth() <= 8;
        pavo::TForm1 form(".", boxes, std::make_unique<pavo::SdlMusicDevice>(), std::move(options));
        form.ShowCentred();
        QApplication::exec();
    } catch (const pavo::ProcessExit&) {
    } catch (const std::exception& error) {
        boxes.ErrorBox(error.what(), "error: " + pavo::DetailOf(error));
    } catch (...) {
        boxes.ErrorBox({}, "error: an unknown error");
    }
    return 0;
}
