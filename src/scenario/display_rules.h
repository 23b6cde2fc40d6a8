#pragma once

#include "core/window_controls.h"

#include <optional>
#include <string_view>

namespace pavo {

// The text colour a colour code sets: "w", "bl", "y" or "bk"; anything else
// leaves the colour as it is.
std::optional<Rgb> ColourForCode(std::string_view code);
// The colour codes, in the order the scenario format lists them.
inline constexpr std::string_view kColourCodes[] = { "w", "bl", "y", "bk" };

// Text line k (1 to 3) hides its placeholder: the digit k alone shows nothing
// and the digit k twice shows the digit once.
bool IsEmptyPlaceholder(int k, std::string_view line);
bool IsDigitPlaceholder(int k, std::string_view line);

} // namespace pavo
