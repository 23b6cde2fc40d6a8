#pragma once

#include "app/window_controls.h"

#include <optional>
#include <string>

namespace pavo {

// The text colour a colour code sets: "w", "bl", "y" or "bk"; anything else
// leaves the colour as it is.
std::optional<Rgb> ColourForCode(const std::string& code);

// Text line k (1 to 3) hides its placeholder: the digit k alone shows nothing
// and the digit k twice shows the digit once.
bool IsEmptyPlaceholder(int k, const std::string& line);
bool IsDigitPlaceholder(int k, const std::string& line);

} // namespace pavo
