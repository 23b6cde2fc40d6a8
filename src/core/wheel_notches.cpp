#include "core/wheel_notches.h"

namespace pavo {

int WheelNotches::Add(int delta)
{
    if ((delta > 0 && rest_ < 0) || (delta < 0 && rest_ > 0)) {
        rest_ = 0;
    }
    rest_ += delta;
    const int notches = rest_ / kNotch;
    rest_ -= notches * kNotch;
    return notches;
}

} // namespace pavo
