#pragma once

#include "core/window_controls.h"

#include <string>

namespace pavo {

// The music's repeating, as the story stop switches it off.
class MusicLoop {
public:
    virtual ~MusicLoop() = default;
    // Stops the loop timer, and the device's own repeating: the sound that
    // plays finishes its pass and stops there.
    virtual void StopLooping() = 0;
};

// Ends the story when a picture or a sound cannot be opened. The page clock
// and the music's loop stop before the box opens: their ticks keep coming
// while a modal box waits for the reader, and the music finishes its pass.
// After the box the process ends, or for an author only the story stops
// (StoryHalted unwinds the handler).
class StoryStop {
public:
    StoryStop(Timer& page_clock, MusicLoop& music, MessageBoxes& boxes, ProcessEnd& process)
        : page_clock_(page_clock)
        , music_(music)
        , boxes_(boxes)
        , process_(process)
    {
    }

    // `detail` is what standard error gets (see MessageBoxes).
    [[noreturn]] void StopWithBox(const std::string& message, const std::string& detail)
    {
        page_clock_.SetEnabled(false);
        music_.StopLooping();
        boxes_.CustomBox(message, detail);
        if (!process_.EndsWithStoryStop()) {
            throw StoryHalted {};
        }
        process_.EndProcess();
    }

private:
    Timer& page_clock_;
    MusicLoop& music_;
    MessageBoxes& boxes_;
    ProcessEnd& process_;
};

} // namespace pavo
