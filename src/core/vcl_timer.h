#pragma once

#include "core/window_controls.h"

#include <cstdint>

namespace pavo {

// What runs a timer's countdown: the toolkit's timer, or a fake in tests.
class Countdown {
public:
    virtual ~Countdown() = default;
    // Starts a countdown of `milliseconds` from now, dropping a running one;
    // it repeats until Stop.
    virtual void Start(std::uint32_t milliseconds) = 0;
    virtual void Stop() = 0;
};

// A timer that only restarts its countdown when something really changes:
// switching it on while on, or setting the interval in force, leaves a
// running countdown alone; a new interval while on restarts it.
class VclTimer final : public Timer {
public:
    VclTimer(Countdown& countdown, std::uint32_t interval, bool enabled);

    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return enabled_; }
    void SetInterval(std::uint32_t milliseconds) override;
    std::uint32_t Interval() const override { return interval_; }

private:
    void Update();

    Countdown& countdown_;
    std::uint32_t interval_;
    bool enabled_;
};

} // namespace pavo
