#include "app/qt_timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace pavo {
namespace {

// Long enough that no test comes near a tick of its own.
constexpr std::uint32_t kLong = 100000;

// Lets the time pass, so that a countdown left alone shows it has run.
void LetTimePass()
{
    QThread::msleep(30);
}

// Handles events until `done` holds or 10 s have gone.
template <typename Done> bool HandleEventsUntil(Done done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

TEST(QtTimer, SwitchedOnStartsAFullCountdownAndOffEndsIt)
{
    QtTimer timer([] {}, kLong, false);
    EXPECT_EQ(timer.RemainingTime(), -1);
    timer.SetEnabled(true);
    EXPECT_GT(timer.RemainingTime(), static_cast<int>(kLong) - 1000);
    timer.SetEnabled(false);
    EXPECT_EQ(timer.RemainingTime(), -1);
    EXPECT_FALSE(timer.Enabled());
}

TEST(QtTimer, SwitchingOnWhileOnLeavesTheCountdownAlone)
{
    QtTimer timer([] {}, kLong, true);
    LetTimePass();
    timer.SetEnabled(true);
    EXPECT_LT(timer.RemainingTime(), static_cast<int>(kLong) - 20);
}

TEST(QtTimer, TheIntervalInForceChangesNothing)
{
    QtTimer timer([] {}, kLong, true);
    LetTimePass();
    timer.SetInterval(kLong);
    EXPECT_LT(timer.RemainingTime(), static_cast<int>(kLong) - 20);
}

TEST(QtTimer, ANewIntervalRestartsARunningCountdown)
{
    QtTimer timer([] {}, kLong, true);
    LetTimePass();
    timer.SetInterval(2 * kLong);
    EXPECT_GT(timer.RemainingTime(), static_cast<int>(2 * kLong) - 1000);
    EXPECT_TRUE(timer.Enabled());
}

TEST(QtTimer, ANewIntervalWhileOffIsOnlyStored)
{
    QtTimer timer([] {}, kLong, false);
    timer.SetInterval(2 * kLong);
    EXPECT_EQ(timer.RemainingTime(), -1);
    EXPECT_EQ(timer.Interval(), 2 * kLong);
    timer.SetEnabled(true);
    EXPECT_GT(timer.RemainingTime(), static_cast<int>(2 * kLong) - 1000);
}

TEST(QtTimer, IntervalZeroNeverTicks)
{
    QtTimer timer([] {}, kLong, true);
    timer.SetInterval(0);
    EXPECT_EQ(timer.RemainingTime(), -1);
    EXPECT_TRUE(timer.Enabled());
}

TEST(QtTimer, TicksRepeatUntilSwitchedOff)
{
    int ticks = 0;
    QtTimer timer([&ticks] { ++ticks; }, 1, true);
    ASSERT_TRUE(HandleEventsUntil([&ticks] { return ticks >= 3; }));
    timer.SetEnabled(false);
    const int after_off = ticks;
    LetTimePass();
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, after_off);
}

} // namespace
} // namespace pavo
