#pragma once

#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <string>

namespace pavo {

// What the command line asks for. It is read before any window exists, so
// that --help, --version and usage errors need no display.
struct CommandLine {
    enum class Action {
        Read, // read the story
        Choose, // pick the story folder in a dialog, then read it
        Check, // check the story and print what is wrong with it
        Transcript, // write the story's pages as one HTML page, or their text
        Exit, // print what is below and end with exit_status
    };
    Action action = Action::Read;
    // The story as given (a folder holding data/, the data folder or its
    // data.txt); empty for the working directory.
    std::filesystem::path story;
    bool json = false; // with Check: the findings as JSON
    // With Transcript: the HTML file to write, or "-" for the pages' text on
    // standard output.
    std::filesystem::path transcript;
    // With Read and Choose: open the story at its bookmark, or at page
    // `page` (0: neither), as the bookmark load would; start in full screen.
    bool resume = false;
    std::int32_t page = 0;
    bool full_screen = false;
    // With Read and Choose: open the story at the page it was left at.
    bool continue_reading = false;
    // With Read and Choose: read the story again whenever its files change.
    bool watch = false;
    int exit_status = 0;
    std::string standard_output;
    std::string standard_error;
};

// `arguments` as the program got them, the program's name first. Qt's own
// options (-platform NAME, -display NAME, -style NAME, ...) are passed over:
// the application object reads them.
CommandLine ParseCommandLine(const QStringList& arguments);

} // namespace pavo
