#include "core/box_text.h"

#include <vector>

namespace pavo {

std::string ShortenedForBox(const std::string& text, std::size_t limit)
{
    // Where each character starts (UTF-8: a byte that is not 10xxxxxx).
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            starts.push_back(i);
        }
    }
    if (starts.size() <= limit || limit < 3) {
        return text;
    }
    const std::size_t kept = limit - 1; // one character is the ellipsis
    const std::size_t head = (kept + 1) / 2;
    const std::size_t tail = kept - head;
    return text.substr(0, starts[head]) + "…" + text.substr(starts[starts.size() - tail]);
}

} // namespace pavo
