/*
 * Stateless tests on the raw bytes of a scenario line, by which the page presenter picks the text
 * colour and spots placeholder lines; matches are exact, so "W" sets no colour.
 */
#include "scenario/display_rules.h"

namespace pavo {

std::optional<Rgb> ColourForCode(std::string_view code)
{
    if (code == "w") {
        return Rgb { 255, 255, 255 };
    }
    if (code == "bl") {
        return Rgb { 0, 0, 255 };
    }
    if (code == "y") {
        return Rgb { 255, 255, 0 };
    }
    if (code == "bk") {
        return Rgb { 0, 0, 0 };
    }
    return std::nullopt;
}

bool IsEmptyPlaceholder(int k, std::string_view line)
{
    // For k = 2, "2" matches here and "22" in IsDigitPlaceholder.
    return line.size() == 1 && line[0] == static_cast<char>('0' + k);
}

bool IsDigitPlaceholder(int k, std::string_view line)
{
    const char digit = static_cast<char>('0' + k);
    return line.size() == 2 && line[0] == digit && line[1] == digit;
}

} // namespace pavo
