#pragma once

#include <vector>

namespace pavo {

// The window's keys and the program's options, in English and in Japanese:
// one list for the key help window and for --help.
struct KeyListRow {
    const char* keys; // as on the keyboard (or the option as typed)
    const char* keys_japanese;
    const char* does;
    const char* does_japanese;
};

const std::vector<KeyListRow>& WindowKeys();
const std::vector<KeyListRow>& ProgramOptions();
// The menus' Japanese captions glossed in English, for readers of other
// locales (the Japanese texts are unused).
const std::vector<KeyListRow>& MenuGlossary();

} // namespace pavo
