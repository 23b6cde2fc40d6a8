#pragma once

#include "music/media_device.h"

#include <memory>

namespace pavo {

// The music device on SDL's audio output: the open sound's frames (decoded
// by libsndfile, or MIDI from the device's own synthesizer) are converted to
// the output's rate and channels and played from SDL's audio callback.
// Positions and lengths are the sound's frames. While Repeat is on (as from
// the start) the callback goes back to the sound's first frame at its end,
// without a gap, so Position() equals Length() only once the sound is over:
// with Repeat off, at the end of the pass that plays.
// Destroying it closes SDL's audio output, which waits for SDL's audio thread
// to drain: the program never destroys its device, and leaves the output to
// the system when the process ends.
class SdlMusicDevice final : public MediaDevice {
public:
    // Throws MediaDeviceError when no audio output opens, not even SDL's
    // silent one.
    SdlMusicDevice();
    ~SdlMusicDevice() override;
    SdlMusicDevice(const SdlMusicDevice&) = delete;
    SdlMusicDevice& operator=(const SdlMusicDevice&) = delete;

    void Open(const std::filesystem::path& file) override;
    bool IsOpen() const override;
    void Play() override;
    void Stop() override;
    void Rewind() override;
    std::int64_t Position() override;
    std::int64_t Length() override;
    bool Repeat(bool on) override;
    void SetVolume(double gain) override;

    // The open sound is heard: started, and neither halted nor over.
    bool Sounding() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The program's music device: SDL's, or, when no audio output opens at all,
// a silent one (SilentMediaDevice), as standard error then says.
std::unique_ptr<MediaDevice> MakeMusicDevice();

} // namespace pavo
