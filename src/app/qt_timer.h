#pragma once

#include "core/window_controls.h"

#include <QTimer>
#include <cstdint>
#include <functional>

namespace pavo {

// The window's timers on a precise QTimer. A countdown restarts only when
// something really changes: switching the timer on while it is on, or setting
// the interval in force, leaves a running countdown alone; a new interval
// while on restarts it; interval 0 never ticks.
class QtTimer final : public Timer {
public:
    QtTimer(std::function<void()> tick, std::uint32_t interval, bool enabled);

    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return enabled_; }
    void SetInterval(std::uint32_t milliseconds) override;
    std::uint32_t Interval() const override { return interval_; }

    // The running countdown's time left in ms, -1 when none runs.
    int RemainingTime() const { return timer_.remainingTime(); }

private:
    void Restart();

    QTimer timer_;
    std::uint32_t interval_;
    bool enabled_;
};

} // namespace pavo
