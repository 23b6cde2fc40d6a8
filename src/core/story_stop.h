#pragma once

#include "core/window_controls.h"

#include <string>

namespace pavo {

// Ends the story when a picture or a sound cannot be opened. The page clock
// and the loop timer stop before the box opens: their ticks keep coming while
// a modal box waits for the reader. After the box the process ends.
class StoryStop {
public:
    StoryStop(Timer& page_clock, Timer& loop_timer, MessageBoxes& boxes, ProcessEnd& process)
        : page_clock_(page_clock)
        , loop_timer_(loop_timer)
        , boxes_(boxes)
        , process_(process)
    {
    }

    // `detail` is what standard error gets (see MessageBoxes).
    [[noreturn]] void StopWithBox(const std::string& message, const std::string& detail)
    {
        page_clock_.SetEnabled(false);
        loop_timer_.SetEnabled(false);
        boxes_.CustomBox(message, detail);
        process_.EndProcess();
    }

private:
    Timer& page_clock_;
    Timer& loop_timer_;
    MessageBoxes& boxes_;
    ProcessEnd& process_;
};

} // namespace pavo
