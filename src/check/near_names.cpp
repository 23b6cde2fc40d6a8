#include "check/near_names.h"

#include "core/ascii_case.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>

namespace pavo {
namespace {

// The name without its extension (the part from the last dot on, when the
// dot is not the first character).
std::string_view Stem(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// Which characters a name holds, ignoring ASCII case, as 64 bits (some
// characters share one). An edit changes at most two of them, so names
// whose bits differ in more than twice the edits allowed are farther apart.
std::uint64_t CharactersOf(std::string_view name)
{
    std::uint64_t bits = 0;
    for (const char c : name) {
        bits |= std::uint64_t { 1 } << (static_cast<unsigned char>(AsciiLower(c)) & 63);
    }
    return bits;
}

// Edits between `a` and `b` (at most NearNames::kLongestEdited bytes each),
// ignoring ASCII case (insertions, deletions, substitutions and swaps of two
// neighbours: optimal string alignment), or `limit` + 1 once they are sure to
// be more than `limit`.
std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t limit)
{
    const std::size_t longer = std::max(a.size(), b.size());
    const std::size_t shorter = std::min(a.size(), b.size());
    if (longer - shorter > limit) {
        return limit + 1;
    }
    const auto same = [](char x, char y) { return AsciiLower(x) == AsciiLower(y); };
    const std::size_t columns = b.size() + 1;
    std::array<std::size_t, NearNames::kLongestEdited + 1> rows[3];
    std::size_t* before = rows[0].data();
    std::size_t* previous = rows[1].data();
    std::size_t* row = rows[2].data();
    for (std::size_t j = 0; j < columns; ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        std::size_t least = row[0];
        for (std::size_t j = 1; j < columns; ++j) {
            const std::size_t cost = same(a[i - 1], b[j - 1]) ? 0 : 1;
            row[j] = std::min({ previous[j] + 1, row[j - 1] + 1, previous[j - 1] + cost });
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
                row[j] = std::min(row[j], before[j - 2] + 1);
            }
            least = std::min(least, row[j]);
        }
        // A swap reaches back one row further, so two rows above the limit
        // end the count.
        if (least > limit && *std::min_element(previous, previous + columns) > limit) {
            return limit + 1;
        }
        std::swap(before, previous);
        std::swap(previous, row);
    }
    return previous[b.size()];
}

// `name` with the byte at `at` left out.
std::string Without(std::string_view name, std::size_t at)
{
    std::string shorter(name.substr(0, at));
    shorter += name.substr(at + 1);
    return shorter;
}

// Whether one byte left out of each makes them the same: a character left
// out in one place and another added elsewhere, the kind of two edits that
// counts as near.
bool OneOutOfEachMatches(std::string_view a, std::string_view b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string a_short = Without(a, i);
        for (std::size_t j = 0; j < b.size(); ++j) {
            if (SameIgnoringAsciiCase(a_short, Without(b, j))) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

NearNames::NearNames(std::vector<std::string> entries)
    : entries_(std::move(entries))
{
    std::sort(entries_.begin(), entries_.end());
    characters_.reserve(entries_.size());
    for (const std::string& entry : entries_) {
        characters_.push_back(CharactersOf(entry));
    }
}

std::optional<std::string> NearNames::Meant(std::string_view missing) const
{
    const std::string_view folded = missing;
    const std::string_view stem = Stem(folded);
    // Twice the edits, so that another extension ranks at three.
    constexpr std::size_t kOtherExtension = 3;
    const std::size_t allowed = stem.size() > 3 ? 2 : 1;
    const bool edited = folded.size() <= kLongestEdited;
    const std::uint64_t characters = CharactersOf(folded);
    std::size_t best_rank = std::numeric_limits<std::size_t>::max();
    std::size_t best = 0;
    // Entries are in byte order: among equals the first found stays.
    for (std::size_t entry = 0; entry < entries_.size(); ++entry) {
        const std::string& name = entries_[entry];
        if (SameIgnoringAsciiCase(name, folded)) {
            continue;
        }
        std::size_t rank = SameIgnoringAsciiCase(Stem(name), stem) ? kOtherExtension
                                                                   : std::numeric_limits<std::size_t>::max();
        if (edited && name.size() <= kLongestEdited
            && static_cast<std::size_t>(std::popcount(characters ^ characters_[entry])) <= 2 * allowed) {
            const std::size_t edits = EditDistance(folded, name, allowed);
            if (edits <= allowed && (edits < 2 || OneOutOfEachMatches(folded, name))) {
                rank = std::min(rank, 2 * edits);
            }
        }
        if (rank < best_rank) {
            best_rank = rank;
            best = entry;
        }
    }
    if (best_rank == std::numeric_limits<std::size_t>::max()) {
        return std::nullopt;
    }
    return entries_[best];
}

} // namespace pavo
