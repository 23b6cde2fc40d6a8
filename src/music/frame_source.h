#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pavo {

// Where a sound's frames come from as it plays: a decoder reading its file,
// or the synthesizer playing a MIDI song. Frames are interleaved floats of
// Channels() samples, at Rate() frames a second.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual int Rate() const = 0;
    virtual int Channels() const = 0;
    // How many frames one pass holds as the file's header says, if it says.
    virtual std::optional<std::int64_t> StatedFrames() const = 0;
    // Up to `frames` frames into `out`; fewer only where the pass ends, 0
    // after its end. A decoder that fails ends the pass there.
    virtual std::size_t Read(float* out, std::size_t frames) = 0;
    // Back to the first frame; false when the source cannot go back.
    virtual bool Rewind() = 0;
};

} // namespace pavo
