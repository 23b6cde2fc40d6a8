#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pavo {

// Errors that reach the error box. Each carries the text the box shows (UTF-8).
class ProgramError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A scenario line was read that the scenario does not have.
class ListIndexError : public ProgramError {
public:
    explicit ListIndexError(std::int64_t index);
};

// A named file cannot be opened; `path` is shown as the scenario names it.
class FileOpenError : public ProgramError {
public:
    explicit FileOpenError(const std::string& path_utf8);
};

// A fatal decoder error, carrying libjpeg's message code.
class JpegError : public ProgramError {
public:
    explicit JpegError(int message_code);
    int code() const { return code_; }

private:
    int code_;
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

} // namespace pavo
