/*
 * Keeps a countdown in step with an on/off flag and an interval: the constructor and both setters
 * store the values first, then Update applies them.
 */
#include "core/vcl_timer.h"

namespace pavo {

VclTimer::VclTimer(Countdown& countdown, std::uint32_t interval, bool enabled)
    : countdown_(countdown)
    , interval_(interval)
    , enabled_(enabled)
{
    Update();
}

void VclTimer::SetEnabled(bool enabled)
{
    if (enabled != enabled_) {
        enabled_ = enabled;
        Update();
    }
}

void VclTimer::SetInterval(std::uint32_t milliseconds)
{
    if (milliseconds != interval_) {
        interval_ = milliseconds;
        Update();
    }
}

void VclTimer::Update()
{
    countdown_.Stop();
    // With an interval of 0 the countdown stays stopped even while enabled_ is true.
    if (enabled_ && interval_ != 0) {
        countdown_.Start(interval_);
    }
}

} // namespace pavo
