#pragma once

#include <string>
#include <string_view>

namespace pavo {

// The application's title, from the executable's path: the file name, cut at
// its first '.', every character after the first in lower case.
std::string ApplicationTitle(std::string_view executable_path);

} // namespace pavo
