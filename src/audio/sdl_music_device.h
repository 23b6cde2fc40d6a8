#pragma once

#include "music/media_device.h"

#include <memory>

namespace pavo {

// The music device on SDL2_mixer (audio only). Positions and lengths are in
// milliseconds. While Repeat is on (as from the start) the mixer repeats the
// sound without a gap (MIDI: the device's own synthesizer, heard through the
// mixer), so Position() equals Length() only if the sound stopped by itself;
// with Repeat off, also at the end of the pass that plays.
// Only one device may exist at a time: the mixer has one music channel.
// Destroying it closes SDL's audio output, which waits for SDL's audio thread
// to drain (about 140 ms): the program never destroys its device, and leaves
// the output to the system when the process ends.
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
    std::int32_t Position() override;
    std::int32_t Length() override;
    bool Repeat(bool on) override;
    void SetVolume(double gain) override;

    // The open sound is heard: started, and neither halted nor at its end.
    bool Sounding() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The program's music device: the mixer's, or, when no audio output opens at
// all, a silent one (SilentMediaDevice), as standard error then says.
std::unique_ptr<MediaDevice> MakeMusicDevice();

} // namespace pavo
