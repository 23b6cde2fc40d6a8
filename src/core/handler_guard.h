#pragma once

#include "core/window_controls.h"

#include <functional>

namespace pavo {

// Runs the window's event handlers. An error that escapes a handler is shown
// in the error box and the program goes on; ProcessExit ends the application;
// StoryHalted (its box shown already) ends the handler only.
// Once the end is under way, no further handler runs.
class HandlerGuard {
public:
    HandlerGuard(MessageBoxes& boxes, std::function<void()> end_application);

    void Run(const std::function<void()>& handler);
    // Marks the end as under way; handlers that come after it do nothing.
    void BeginEnding() { ending_ = true; }
    bool Ending() const { return ending_; }

private:
    MessageBoxes& boxes_;
    std::function<void()> end_application_;
    bool ending_ = false;
};

} // namespace pavo
