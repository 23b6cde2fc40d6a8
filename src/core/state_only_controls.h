#pragma once

#include "core/window_controls.h"

#include <cstdint>

namespace pavo {

// Controls with nothing on a screen: they keep what they are told, so the
// parts that read it back (the presenter asks whether an item is enabled and
// what the clock's interval is) run as in the window. For running a story
// without a window: the story check, the benchmarks.

class StateOnlyItem final : public MenuItem {
public:
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool Enabled() const override { return enabled_; }

private:
    bool enabled_ = true;
};

class StateOnlyTimer final : public Timer {
public:
    explicit StateOnlyTimer(std::uint32_t interval = 0)
        : interval_(interval)
    {
    }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool Enabled() const override { return enabled_; }
    void SetInterval(std::uint32_t milliseconds) override { interval_ = milliseconds; }
    std::uint32_t Interval() const override { return interval_; }

private:
    bool enabled_ = false;
    std::uint32_t interval_;
};

} // namespace pavo
