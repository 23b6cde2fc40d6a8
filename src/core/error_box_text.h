#pragma once

#include <string>

namespace pavo {

// The error box adds a full stop to a text whose last character sorts after
// "." (a letter, a digit, any non-ASCII character), as the message boxes of
// the system the stories come from did.
std::string ErrorBoxText(const std::string& message);

} // namespace pavo
