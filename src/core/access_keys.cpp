/*
 * Picks keys for menu captions and marks them with '&'. AssignAccessKeys works in two passes over
 * one string of used keys; CaptionWithAccessKey then takes a caption with its key. Both fold
 * characters through KeyOf, so they agree on which character carries the key.
 */
#include "core/access_keys.h"

#include "core/ascii_case.h"

#include <algorithm>
#include <string_view>

namespace pavo {
namespace {

constexpr std::string_view kKeys = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";

char KeyOf(char c)
{
    c = AsciiUpper(c);
    return kKeys.find(c) == std::string_view::npos ? '\0' : c;
}

} // namespace

std::vector<char> AssignAccessKeys(const std::vector<std::string>& captions, bool double_byte_locale)
{
    std::vector<char> keys(captions.size(), '\0');
    std::string used;
    auto is_free = [&](char key) { return key != '\0' && used.find(key) == std::string::npos; };
    for (std::size_t i = 0; i < captions.size(); ++i) {
        for (char c : captions[i]) {
            if (is_free(KeyOf(c))) {
                keys[i] = KeyOf(c);
                used += keys[i];
                break;
            }
        }
    }
    if (!double_byte_locale) {
        return keys;
    }
    // Three captions without letters or digits get X, Y and Z from first to last, when those are
    // free.
    for (std::size_t i = captions.size(); i-- > 0;) {
        if (keys[i] != '\0') {
            continue;
        }
        for (std::size_t k = kKeys.size(); k-- > 0;) {
            if (is_free(kKeys[k])) {
                keys[i] = kKeys[k];
                used += keys[i];
                break;
            }
        }
    }
    return keys;
}

std::string CaptionWithAccessKey(const std::string& caption, char key)
{
    std::string shown;
    // Without a key this starts as true; otherwise the first character KeyOf turns into '\0' would
    // be marked.
    bool marked = key == '\0';
    for (char c : caption) {
        if (c == '&') {
            shown += "&&";
            continue;
        }
        // "Save" with 'A' becomes "S&ave": only the first match is marked.
        if (!marked && KeyOf(c) == key) {
            shown += '&';
            marked = true;
        }
        shown += c;
    }
    if (!marked) {
        shown += std::string("(&") + key + ")";
    }
    return shown;
}

} // namespace pavo
