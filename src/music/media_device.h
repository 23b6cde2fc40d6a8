#pragma once

#include <cstdint>
#include <filesystem>

namespace pavo {

// The music device: one sound file open at a time.
class MediaDevice {
public:
    virtual ~MediaDevice() = default;
    // Closes the file that is open, then opens `file` positioned at its start.
    // Throws MediaDeviceError when the file cannot be opened or decoded.
    virtual void Open(const std::filesystem::path& file) = 0;
    virtual bool IsOpen() const = 0;
    // The requests below need an open file; without one they throw
    // MediaDeviceError::NoDevice(). Other failures are not reported.
    virtual void Play() = 0; // plays from the current position, in the background
    virtual void Stop() = 0; // halts; the file stays open
    virtual void Rewind() = 0; // back to the start
    // Position and length in one unit; they are equal exactly when the sound
    // has played to its end and waits to be rewound.
    virtual std::int32_t Position() = 0;
    virtual std::int32_t Length() = 0;
    virtual void Close() = 0;
    // True while the device repeats the open sound by itself: the loop timer
    // then only has to catch a sound that stops unexpectedly.
    virtual bool RepeatsItself() const { return false; }
    // The sound that plays goes on to the end of the pass it is in and stops
    // there, instead of repeating: the position then equals the length. A
    // device that never repeats by itself has nothing to do. Needs an open
    // file, like the requests above.
    virtual void FinishPass() { }
};

} // namespace pavo
