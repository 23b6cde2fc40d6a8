#pragma once

#include "core/window_controls.h"

#include <string>

namespace pavo {

// The line standard error gets for a box: "pavolinde: " and the box's detail,
// or, without one, the box's own text. Line ends and other control characters
// become spaces, so that one box is one line.
std::string DiagnosticLine(MessageBoxes::Kind kind, const std::string& text, const std::string& detail);

} // namespace pavo
