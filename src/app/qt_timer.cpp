#include "app/qt_timer.h"

#include <limits>

namespace pavo {

QtTimer::QtTimer(std::function<void()> tick, std::uint32_t interval, bool enabled)
    : interval_(interval)
    , enabled_(enabled)
{
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
    Restart();
}

void QtTimer::SetEnabled(bool enabled)
{
    if (enabled != enabled_) {
        enabled_ = enabled;
        Restart();
    }
}

void QtTimer::SetInterval(std::uint32_t milliseconds)
{
    if (milliseconds != interval_) {
        interval_ = milliseconds;
        Restart();
    }
}

void QtTimer::Restart()
{
    timer_.stop();
    if (enabled_ && interval_ != 0) {
        // QTimer takes an int; longer intervals are clamped (24 days is plenty).
        const auto limit = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
        timer_.start(static_cast<int>(interval_ < limit ? interval_ : limit));
    }
}

} // namespace pavo
