#pragma once

namespace pavo {

// A mouse wheel's turns as whole notches. A notch is 120 units of the
// toolkit's angle delta; a fine wheel or a touchpad sends parts of one, which
// add up. Turning the other way starts afresh.
class WheelNotches {
public:
    static constexpr int kNotch = 120;

    // The whole notches `delta` completes, signed as it is (positive: turned
    // away from the reader).
    int Add(int delta);
    // Forgets a part notch (the story has ended: nothing waits for later).
    void Forget() { rest_ = 0; }

private:
    int rest_ = 0;
};

} // namespace pavo
