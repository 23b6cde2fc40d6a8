#include "scenario/scenario_pages.h"

namespace pavo {

bool ScenarioPages::Has(std::int32_t page) const
{
    // The order matters: Picture throws on a missing line, and page 0 would ask for cue line -2.
    return page >= 1 && lines_.Has(CueLine(page)) && Picture(page) != kEndMarker;
}

std::string_view ScenarioPages::NextPicture(std::int32_t page) const
{
    const std::int64_t next = PictureLine(page) + kLinesPerPage;
    return lines_.Has(next) ? lines_.Line(next) : kEndMarker;
}

bool ScenarioPages::NextPictureDiffers(std::int32_t page) const
{
    const std::string_view next = NextPicture(page);
    return next != kEndMarker && next != Picture(page);
}

SoundCue ScenarioPages::CueInForce(std::int32_t page) const
{
    for (std::int32_t k = page; k >= 1; --k) {
        const SoundCue cue = Cue(k);
        if (cue.text != kKeepMusicCue) {
            return cue;
        }
    }
    return { kStopMusicCue, lines_.encoding(), -1 };
}

} // namespace pavo
