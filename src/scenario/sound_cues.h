#pragma once

#include <cstdint>
#include <string>

namespace pavo {

// Where the page presenter hands over a page's sound cue.
class SoundCues {
public:
    virtual ~SoundCues() = default;
    // The cue of a page shown from the beginning or by a page turn.
    virtual void ApplyCue(const std::string& cue) = 0;
    // The cue of a resumed page: "on" looks back to the music the earlier
    // pages left playing.
    virtual void ApplyResumeCue(std::int32_t page) = 0;
};

} // namespace pavo
