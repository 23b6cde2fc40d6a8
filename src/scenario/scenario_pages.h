#pragma once

#include "core/sound_cues.h"
#include "scenario/scenario_lines.h"

#include <cstdint>
#include <string_view>

namespace pavo {

inline constexpr std::string_view kEndMarker = "end";

// The scenario read as pages: page n (1-based) is the six lines from
// 6(n-1): its picture line, three text lines, its sound cue and a colour
// line that only page 1's counts for. The picture line "end" marks the page
// after the last. Views handed out live as long as the lines are not loaded
// anew; reading a line the scenario lacks throws ListIndexError.
class ScenarioPages {
public:
    explicit ScenarioPages(const ScenarioLines& lines)
        : lines_(lines)
    {
    }

    static constexpr std::int64_t kLinesPerPage = 6;
    // 0-based scenario line numbers.
    static constexpr std::int64_t PictureLine(std::int32_t page)
    {
        return kLinesPerPage * (std::int64_t { page } - 1);
    }
    static constexpr std::int64_t TextLine(std::int32_t page, int k)
    {
        return PictureLine(page) + k;
    } // k = 1..3
    static constexpr std::int64_t CueLine(std::int32_t page) { return PictureLine(page) + 4; }
    // Page 1's colour line sets the colour of every page.
    static constexpr std::int64_t kColourLine = 5;
    // The page a line belongs to (lines 0 to 5 are page 1's).
    static constexpr std::int32_t PageOfLine(std::int64_t line)
    {
        return static_cast<std::int32_t>(line / kLinesPerPage + 1);
    }

    const ScenarioLines& lines() const { return lines_; }
    TextEncoding encoding() const { return lines_.encoding(); }

    std::string_view Picture(std::int32_t page) const { return lines_.Line(PictureLine(page)); }
    std::string_view Text(std::int32_t page, int k) const { return lines_.Line(TextLine(page, k)); }
    SoundCue Cue(std::int32_t page) const
    {
        return { lines_.Line(CueLine(page)), lines_.encoding(), CueLine(page) };
    }

    // True when the scenario has page `page` to show: its picture, text and
    // cue lines exist and its picture line is not the end marker.
    bool Has(std::int32_t page) const;

    // The picture line of the page after `page`; a missing line counts as the
    // end marker.
    std::string_view NextPicture(std::int32_t page) const;
    // The end test: the page after `page` is the end marker, so `page` is
    // the last page.
    bool EndsAfter(std::int32_t page) const { return NextPicture(page) == kEndMarker; }
    // True when putting `page` on screen loads the next page's picture into
    // the spare pane: the next page names another picture and is not the end.
    bool NextPictureDiffers(std::int32_t page) const;

    // The cue in force at `page` for a resume: its own cue, or where it is
    // "on", the cue of the nearest earlier page whose cue is not "on". The
    // look-back never reads before page 1: when every cue up to `page` is
    // "on", no page named a sound and the cue in force is "off" (line -1).
    SoundCue CueInForce(std::int32_t page) const;

private:
    const ScenarioLines& lines_;
};

} // namespace pavo
