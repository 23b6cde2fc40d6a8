#pragma once

#include "core/vcl_timer.h"

#include <QTimer>
#include <functional>

namespace pavo {

// A countdown on a precise QTimer that calls `tick` at every expiry.
class QtCountdown final : public Countdown {
public:
    explicit QtCountdown(std::function<void()> tick);
    void Start(std::uint32_t milliseconds) override;
    void Stop() override;

private:
    QTimer timer_;
};

} // namespace pavo
