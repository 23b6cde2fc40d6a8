#include "core/handler_guard.h"

#include "core/error_box_text.h"
#include "core/program_errors.h"

#include <exception>

namespace pavo {

HandlerGuard::HandlerGuard(MessageBoxes& boxes, std::function<void()> end_application)
    : boxes_(boxes)
    , end_application_(std::move(end_application))
{
}

void HandlerGuard::Run(const std::function<void()>& handler)
{
    if (ending_) {
        return;
    }
    try {
        handler();
    } catch (const ProcessExit&) {
        ending_ = true;
        end_application_();
    } catch (const StoryHalted&) {
    } catch (const std::exception& error) {
        boxes_.ErrorBox(error.what(), "error: " + DetailOf(error));
    } catch (...) {
        boxes_.ErrorBox({}, "error: an unknown error");
    }
}

} // namespace pavo
