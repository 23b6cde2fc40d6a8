#pragma once

#include "core/text_encoding.h"

#include <cstdint>
#include <string_view>

namespace pavo {

// The two keyword cues; any other cue names a sound file below "data\".
inline constexpr std::string_view kKeepMusicCue = "on";
inline constexpr std::string_view kStopMusicCue = "off";

// Whether `cue` names a sound file: every cue but the two keywords does.
inline bool NamesSoundFile(std::string_view cue)
{
    return cue != kKeepMusicCue && cue != kStopMusicCue;
}

// A page's sound cue as the scenario holds it: its bytes, in the scenario's
// encoding, and the 0-based scenario line they stand on. Line -1 is a cue no
// line holds: the silence in force at a resumed page when no page up to it
// names a sound.
struct SoundCue {
    std::string_view text;
    TextEncoding encoding = TextEncoding::Cp932;
    std::int64_t line = -1;
};

// Where the page presenter hands over the cue of the page it shows: a file
// name starts that file from its beginning, "on" leaves the music as it is,
// "off" stops it. The view in `cue` lives for the call only.
class SoundCues {
public:
    virtual ~SoundCues() = default;
    virtual void ApplyCue(const SoundCue& cue) = 0;
    // The cue in force at a page gone back to: as ApplyCue, except that a
    // file cue naming the sound that plays lets it play on. A sink that keeps
    // no sound applies it as any cue.
    virtual void ContinueCue(const SoundCue& cue) { ApplyCue(cue); }
};

} // namespace pavo
