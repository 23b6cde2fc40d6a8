#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pavo {

// Finds the name a writer probably meant among a folder's entries, ignoring
// ASCII case: the same name with another extension, or one a small edit away:
// a character left out, added or changed, two neighbours swapped, or (for
// names of more than three characters before the extension) a character left
// out in one place and another added elsewhere.
// Looking up a name walks the entries once, most of them dismissed by their
// length or by the characters they hold; nothing is held but the names and
// eight bytes for each.
class NearNames {
public:
    explicit NearNames(std::vector<std::string> entries);

    // The closest entry to `missing`: the fewest edits, the same name with
    // another extension counting between one and two edits; among equals the
    // first in byte order. None when no entry is near enough.
    std::optional<std::string> Meant(std::string_view missing) const;

    // Names longer than this are never matched by edits (no writer types
    // them by hand, and their variants would cost too much to index).
    static constexpr std::size_t kLongestEdited = 64;

private:
    std::vector<std::string> entries_; // in byte order
    std::vector<std::uint64_t> characters_; // which characters each holds
};

} // namespace pavo
