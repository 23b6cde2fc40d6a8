#pragma once

#include "music/media_device.h"

#include <cstdint>
#include <filesystem>

namespace pavo {

// The music device when no audio output can be opened at all: Open opens the
// sound as every device does (OpenSound), with the same refusals, so a file
// that is no sound still fails at its cue; nothing sounds, and nothing ends:
// the position stays 0 and the length is unknown (the largest one).
class SilentMediaDevice final : public MediaDevice {
public:
    void Open(const std::filesystem::path& file) override;
    bool IsOpen() const override { return open_; }
    void Play() override { RequireOpen(); }
    void Stop() override { RequireOpen(); }
    void Rewind() override { RequireOpen(); }
    std::int64_t Position() override { return 0; }
    std::int64_t Length() override;
    // Nothing ends, so the loop timer needs to look only now and then.
    bool Repeat(bool) override { return true; }

private:
    void RequireOpen() const;

    bool open_ = false;
};

} // namespace pavo
