#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pavo {

// Errors that reach the error box. Each carries the text the box shows (UTF-8)
// and, for standard error, what happened in English with the file and the
// reason where known.
class ProgramError : public std::runtime_error {
public:
    explicit ProgramError(const std::string& text, std::string detail = {})
        : std::runtime_error(text)
        , detail_(std::move(detail))
    {
    }
    const std::string& detail() const { return detail_; }

private:
    std::string detail_;
};

// The English detail of a program error; the text of any other error.
std::string DetailOf(const std::exception& error);

// A scenario line was read that the scenario does not have.
class ListIndexError : public ProgramError {
public:
    explicit ListIndexError(std::int64_t index);
};

// A named file cannot be opened; `path` is shown as the scenario names it.
class FileOpenError : public ProgramError {
public:
    explicit FileOpenError(const std::string& path_utf8, std::string detail = {});
};

// A request to the media device that the device cannot serve.
class MediaDeviceError : public ProgramError {
public:
    using ProgramError::ProgramError;
    static MediaDeviceError NoDevice();
};

// Not an error: unwinds the running handler when the program must end now.
// It deliberately does not derive from std::exception so that no handler
// reports it as a failure.
struct ProcessExit { };

// Not an error either: unwinds the running handler when a story stopped at a
// picture or sound that cannot be opened, its box shown, while the window
// stays for the author to fix the file and read the story again.
struct StoryHalted { };

} // namespace pavo
