#include "core/error_box_text.h"

namespace pavo {

std::string ErrorBoxText(const std::string& message)
{
    if (message.empty()) {
        return message;
    }
    // In UTF-8 the last character starts at the last byte that is not a
    // continuation byte; any non-ASCII character sorts after ".".
    std::size_t last = message.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(message[last]) & 0xC0) == 0x80) {
        --last;
    }
    const auto first_byte = static_cast<unsigned char>(message[last]);
    return first_byte > '.' ? message + "." : message;
}

} // namespace pavo
