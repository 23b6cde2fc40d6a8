#pragma once

#include <string>
#include <string_view>

namespace pavo {

// Letter case as file names and keywords know it on the systems the stories
// come from: A to Z only, whatever the locale; every other byte (CP932 and
// UTF-8 bytes included) stays as it is.
constexpr char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string AsciiLowered(std::string_view text);

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

// Byte order of the names as AsciiLowered would give them.
bool LessIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace pavo
