#pragma once

#include "core/background_worker.h"
#include "music/media_device.h"

#include <cstddef>
#include <memory>

namespace pavo {

// The music device on SDL2_mixer (audio only). Positions and lengths are in
// milliseconds. While Repeat is on (as from the start) the mixer repeats the
// sound without a gap (MIDI: the device's own synthesizer, heard through the
// mixer), so Position() equals Length() only if the sound stopped by itself;
// with Repeat off, also at the end of the pass that plays.
// Only one device may exist at a time: the mixer has one music channel.
class SdlMusicDevice final : public MediaDevice {
public:
    // A MIDI file is checked ahead on `read_ahead`.
    explicit SdlMusicDevice(BackgroundWorker& read_ahead = ReadAheadWorker());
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
    // A MIDI file is read and checked on the read-ahead worker, once per file and
    // content: Open then only reads it again to see that it is the same.
    bool ReadsAhead(const std::filesystem::path& name) const override;
    void ReadAhead(const std::filesystem::path& file) override;
    void SetVolume(double gain) override;

    // Starts loading the MIDI synthesizer's soundfont in the background, so
    // that a later MIDI cue finds it ready; a MIDI cue before that loads it.
    void PrepareMidi();

    // Waits until the file named by ReadAhead is checked, and tells how many
    // MIDI files were checked in all (for tests and benchmarks).
    void WaitForReadAhead();
    std::size_t MidiChecks() const;

    // The open sound is heard: started, and neither halted nor at its end.
    bool Sounding() const;

    // A device that is destroyed closes SDL's audio output in the background
    // (closing waits for SDL's audio thread to drain); this waits for that.
    // The next device waits by itself.
    static void WaitUntilOutputClosed();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace pavo
