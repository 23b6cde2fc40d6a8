/*
 * Checks when a VclTimer starts and stops the Countdown it is given, using a countdown that only
 * records its calls. A real change of state or interval first stops the countdown, then starts it
 * again if the timer is on and the interval isn't zero. Setting a value already in force makes no
 * call, so a running countdown isn't set back.
 */
#include "core/vcl_timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pavo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records the countdowns started and stopped.
class RecordingCountdown final : public Countdown {
public:
    void Start(std::uint32_t milliseconds) override
    {
        calls.push_back("start " + std::to_string(milliseconds));
    }
    void Stop() override { calls.push_back("stop"); }
    std::vector<std::string> calls;
};

struct TimerUnderTest {
    explicit TimerUnderTest(bool enabled)
        : timer(countdown, 4000, enabled)
    {
        // Drops the calls made while constructing, so each test sees only its own.
        countdown.calls.clear();
    }
    // Must stay declared before the timer: members are built in this order, and the timer's
    // constructor already calls the countdown.
    RecordingCountdown countdown;
    VclTimer timer;
};

TEST(VclTimer, StartsOnlyWhenSwitchedFromOffToOn)
{
    TimerUnderTest t(false);
    t.timer.SetEnabled(false);
    EXPECT_THAT(t.countdown.calls, IsEmpty());
    t.timer.SetEnabled(true);
    EXPECT_THAT(t.countdown.calls, ElementsAre("stop", "start 4000"));
    t.countdown.calls.clear();
    t.timer.SetEnabled(true); // a running countdown goes on undisturbed
    EXPECT_THAT(t.countdown.calls, IsEmpty());
    t.timer.SetEnabled(false);
    EXPECT_THAT(t.countdown.calls, ElementsAre("stop"));
    EXPECT_FALSE(t.timer.Enabled());
}

TEST(VclTimer, TheIntervalInForceChangesNothing)
{
    TimerUnderTest t(true);
    t.timer.SetInterval(4000);
    EXPECT_THAT(t.countdown.calls, IsEmpty());
}

TEST(VclTimer, ANewIntervalRestartsARunningCountdown)
{
    TimerUnderTest t(true);
    t.timer.SetInterval(1000);
    EXPECT_THAT(t.countdown.calls, ElementsAre("stop", "start 1000"));
    EXPECT_TRUE(t.timer.Enabled());
}

TEST(VclTimer, ANewIntervalWhileOffIsOnlyStored)
{
    TimerUnderTest t(false);
    t.timer.SetInterval(10000);
    // The stop comes even though nothing is running; the new 10000 shows up only at the next
    // switch to on.
    EXPECT_THAT(t.countdown.calls, ElementsAre("stop"));
    EXPECT_FALSE(t.timer.Enabled());
    t.countdown.calls.clear();
    t.timer.SetEnabled(true);
    EXPECT_THAT(t.countdown.calls, ElementsAre("stop", "start 10000"));
}

TEST(VclTimer, IntervalZeroNeverTicks)
{
    TimerUnderTest t(true);
    t.timer.SetInterval(0);
    EXPECT_THAT(t.countdown.calls, ElementsAre("stop"));
}

// Builds the timer directly, since TimerUnderTest would clear the very calls checked here.
TEST(VclTimer, ConstructedOnStartsItsCountdown)
{
    RecordingCountdown countdown;
    VclTimer timer(countdown, 10, true);
    EXPECT_THAT(countdown.calls, ElementsAre("stop", "start 10"));
}

} // namespace
} // namespace pavo
