#pragma once

#include <string>
#include <vector>

namespace pavo {

// The access keys a menu's items get, drawn from 1-9, 0 and A-Z. An item whose
// caption has a letter or digit of its own that is still free gets the first
// such one. On a double-byte locale every item still without a key then gets
// the last free key, the last item first. '\0' means no key.
std::vector<char> AssignAccessKeys(const std::vector<std::string>& captions, bool double_byte_locale);

// The caption as the menu shows it: the key marked with '&' in the caption, or
// appended as "(&K)" when the caption does not contain it. A literal '&' is
// doubled.
std::string CaptionWithAccessKey(const std::string& caption, char key);

} // namespace pavo
