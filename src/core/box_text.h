#pragma once

#include <cstddef>
#include <string>

namespace pavo {

// Box texts can hold names from the scenario, which may be any length. A box
// shows at most this many characters, so that it and its OK button fit on
// the screen; standard error gets the whole text.
inline constexpr std::size_t kBoxTextLimit = 120;

// `text` (UTF-8) when it has at most `limit` characters; otherwise its start
// and its end, `limit` characters in all with an ellipsis between. Characters
// are kept whole.
std::string ShortenedForBox(const std::string& text, std::size_t limit = kBoxTextLimit);

} // namespace pavo
