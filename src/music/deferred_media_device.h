#pragma once

#include "music/media_device.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace pavo {

// Stands in for the music device until the program has loaded it (after the
// window's first paint). Open makes at once the checks the device makes
// before its decoder, with the same errors, so a file that is no sound still
// fails at its cue; the stand-in remembers the open file and whether it
// should play. Nothing sounds and nothing ends before the device arrives:
// the position stays 0 and the length is unknown (the largest one). Once the
// device has arrived every request goes to it.
class DeferredMediaDevice final : public MediaDevice {
public:
    // The sound the stand-in was asked to open, and whether to play it.
    struct Pending {
        std::filesystem::path file;
        bool play = false;
    };

    // Hands over the device, on which nothing is open. Returns the sound for
    // the caller to open (and play, when it should) on it, once: it goes
    // through the music channel, which handles a failure as at any cue.
    // A second device is refused (std::logic_error).
    std::optional<Pending> Arrive(std::unique_ptr<MediaDevice> device);
    bool Arrived() const { return device_ != nullptr; }

    void Open(const std::filesystem::path& file) override;
    bool IsOpen() const override;
    void Play() override;
    void Stop() override;
    void Rewind() override;
    std::int32_t Position() override;
    std::int32_t Length() override;
    void Close() override;
    // Until the device arrives nothing ends, so the loop timer needs to look
    // only now and then.
    bool RepeatsItself() const override;
    void FinishPass() override;

private:
    void RequireOpen() const;

    std::unique_ptr<MediaDevice> device_;
    std::optional<std::filesystem::path> open_;
    bool play_ = false;
};

} // namespace pavo
