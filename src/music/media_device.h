#pragma once

#include <cstdint>
#include <filesystem>

namespace pavo {

// The music device: one sound file open at a time, closed when the next one
// opens or the device is destroyed.
class MediaDevice {
public:
    virtual ~MediaDevice() = default;
    // Closes the file that is open, then opens `file` positioned at its start.
    // Throws SoundRefused (music/sound_refusal.h) when the file cannot be
    // opened or decoded (OpenSound, music/sound_file.h).
    virtual void Open(const std::filesystem::path& file) = 0;
    virtual bool IsOpen() const = 0;
    // The requests below need an open file; without one they throw
    // MediaDeviceError::NoDevice(). Other failures are not reported.
    virtual void Play() = 0; // plays from the current position, in the background
    virtual void Stop() = 0; // halts; the file stays open
    virtual void Rewind() = 0; // back to the start
    // Position and length in one unit (the SDL device: the sound's frames);
    // they are equal exactly when the sound has played to its end and waits
    // to be rewound.
    virtual std::int64_t Position() = 0;
    virtual std::int64_t Length() = 0;
    // The loop timer's switch, told to the device: while it is on, a device
    // may repeat the open sound at its end by itself, without a gap, and
    // returns true when it does (the loop timer then only has to catch a
    // sound that stops unexpectedly); off, the sound that plays goes on to the
    // end of the pass it is in and stops there, its position then equal to
    // its length. Needs no open file; applies to the sounds opened later too.
    virtual bool Repeat(bool on) = 0;
    // How loud the device plays, from 0 (silent) to 1 (as the file is): the
    // reader's volume, never a cue's. Needs no open file; applies to the
    // sounds opened later too. A device that sounds nothing ignores it.
    virtual void SetVolume(double gain) { static_cast<void>(gain); }
};

} // namespace pavo
