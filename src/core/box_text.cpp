#include "core/box_text.h"

namespace pavo {
namespace {

bool StartsCharacter(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

} // namespace

std::string ShortenedForBox(const std::string& text, std::size_t limit)
{
    if (limit < 3 || text.size() <= limit) {
        return text; // at most `limit` bytes, so at most `limit` characters
    }
    // Counts characters (UTF-8: bytes that are not 10xxxxxx) without keeping
    // their places: a text can be a scenario line of megabytes.
    std::size_t characters = 0;
    for (char byte : text) {
        characters += StartsCharacter(byte) ? 1 : 0;
    }
    if (characters <= limit) {
        return text;
    }
    const std::size_t kept = limit - 1; // one character is the ellipsis
    std::size_t head = (kept + 1) / 2;
    std::size_t tail = kept - head;
    std::size_t head_end = 0;
    while (head_end < text.size() && (head > 0 || !StartsCharacter(text[head_end]))) {
        head -= StartsCharacter(text[head_end]) ? 1 : 0;
        ++head_end;
    }
    std::size_t tail_start = text.size();
    while (tail > 0) {
        --tail_start;
        tail -= StartsCharacter(text[tail_start]) ? 1 : 0;
    }
    return text.substr(0, head_end) + "…" + text.substr(tail_start);
}

} // namespace pavo
