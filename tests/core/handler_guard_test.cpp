#include "core/handler_guard.h"
#include "core/program_errors.h"
#include "support/fake_window.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace pavo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct GuardCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::function<void()> handler;
    std::vector<std::string> log; // what the boxes show
    int ends; // how often the event loop is ended
    bool later_handlers_run;
};

class HandlerGuardRun : public ::testing::TestWithParam<GuardCase> { };

TEST_P(HandlerGuardRun, ReportsWhatEscapesAHandler)
{
    testing::EventLog log;
    StateOnlyBoxes boxes(&log);
    int ends = 0;
    HandlerGuard guard(boxes, [&] { ++ends; });
    guard.Run(GetParam().handler);
    EXPECT_THAT(log, ElementsAreArray(GetParam().log));
    EXPECT_EQ(ends, GetParam().ends);
    bool ran = false;
    guard.Run([&] { ran = true; });
    guard.Run([] { throw ProcessExit {}; });
    EXPECT_EQ(ran, GetParam().later_handlers_run);
    EXPECT_EQ(ends, GetParam().later_handlers_run ? GetParam().ends + 1 : GetParam().ends);
    EXPECT_EQ(guard.Ending(), true);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandlerGuardRun,
    ::testing::Values(GuardCase { "nothing_escapes", [] {}, {}, 0, true },
        GuardCase { "the_end_of_the_process", [] { throw ProcessExit {}; }, {}, 1, false },
        // The story stopped with its box already shown: the program goes on.
        GuardCase { "a_story_halted", [] { throw StoryHalted {}; }, {}, 0, true },
        GuardCase { "an_error_with_a_text", [] { throw FileOpenError("data\\a.jpg"); },
            { "error box ファイル data\\a.jpg は開けません" }, 0, true },
        GuardCase {
            "a_standard_error", [] { throw std::out_of_range("index"); }, { "error box index" }, 0, true },
        GuardCase { "anything_else", [] { throw 42; }, { "error box " }, 0, true }),
    [](const auto& info) { return info.param.name; });

TEST(HandlerGuard, OnceTheEndIsUnderWayNoHandlerRuns)
{
    testing::EventLog log;
    StateOnlyBoxes boxes(&log);
    int ends = 0;
    HandlerGuard guard(boxes, [&] { ++ends; });
    guard.BeginEnding();
    bool ran = false;
    guard.Run([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(ends, 0);
    EXPECT_THAT(log, ElementsAre());
}

} // namespace
} // namespace pavo
