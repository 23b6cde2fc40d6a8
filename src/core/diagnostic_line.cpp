/*
 * Flattens a message box into one prefixed line.
 */
#include "core/diagnostic_line.h"

namespace pavo {

std::string DiagnosticLine(MessageBoxes::Kind kind, const std::string& text, const std::string& detail)
{
    std::string line = "pavolinde: ";
    if (!detail.empty()) {
        line += detail;
    } else {
        line += kind == MessageBoxes::Kind::Error ? "error: " : "";
        line += text;
    }
    // The cast keeps UTF-8 bytes from 0x80 up, negative where char is signed, from passing as
    // control characters.
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    return line;
}

} // namespace pavo
