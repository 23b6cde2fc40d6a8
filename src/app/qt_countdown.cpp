#include "app/qt_countdown.h"

#include <limits>

namespace pavo {

QtCountdown::QtCountdown(std::function<void()> tick)
{
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
}

void QtCountdown::Start(std::uint32_t milliseconds)
{
    // QTimer takes an int; longer intervals are clamped (24 days is plenty).
    const auto limit = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    timer_.start(static_cast<int>(milliseconds < limit ? milliseconds : limit));
}

void QtCountdown::Stop()
{
    timer_.stop();
}

} // namespace pavo
