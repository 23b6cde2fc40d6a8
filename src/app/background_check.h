#pragma once

#include "check/story_check.h"

#include <functional>
#include <memory>

namespace pavo {

// Runs a story check on a worker thread of its own, off the window's thread,
// so that the window keeps answering keys while a slow story is checked;
// the report comes back on the window's thread. One check at a time.
class BackgroundCheck {
public:
    using Check = std::function<CheckReport()>;
    using Done = std::function<void(CheckReport)>;

    BackgroundCheck() = default;
    // A check still running is left to finish on its own, its report
    // unused: joining it would keep a quit waiting for a slow picture.
    ~BackgroundCheck();
    BackgroundCheck(const BackgroundCheck&) = delete;
    BackgroundCheck& operator=(const BackgroundCheck&) = delete;

    // Runs `check` on the worker; `done` is then called on the thread of the
    // application object, from its event loop. Not while Running().
    void Start(Check check, Done done);
    // From Start until `done` has been called.
    bool Running() const { return running_ != nullptr; }

    // Whether any check still runs in the process (its worker needs the
    // toolkit's fonts, so the toolkit must not be destroyed under it).
    static bool AnyRunning();

private:
    struct Run;
    std::shared_ptr<Run> running_;
};

} // namespace pavo
