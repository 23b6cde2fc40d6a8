#include "check/near_names.h"

#include "core/ascii_case.h"

#include <algorithm>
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

// The name itself and every form with one byte left out.
std::vector<std::string> Variants(const std::string& name)
{
    std::vector<std::string> variants { name };
    for (std::size_t i = 0; i < name.size(); ++i) {
        std::string variant = name.substr(0, i) + name.substr(i + 1);
        if (variant != variants.back()) {
            variants.push_back(std::move(variant));
        }
    }
    return variants;
}

// Edits between `a` and `b`: insertions, deletions, substitutions and swaps
// of two neighbours (optimal string alignment).
std::size_t EditDistance(std::string_view a, std::string_view b)
{
    const std::size_t columns = b.size() + 1;
    std::vector<std::size_t> before(columns), previous(columns), row(columns);
    for (std::size_t j = 0; j < columns; ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j < columns; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[j] = std::min({ previous[j] + 1, row[j - 1] + 1, previous[j - 1] + cost });
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                row[j] = std::min(row[j], before[j - 2] + 1);
            }
        }
        before.swap(previous);
        previous.swap(row);
    }
    return previous[b.size()];
}

} // namespace

NearNames::NearNames(std::vector<std::string> entries)
    : entries_(std::move(entries))
{
    std::sort(entries_.begin(), entries_.end());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::string folded = AsciiLowered(entries_[i]);
        by_stem_[std::string(Stem(folded))].push_back(i);
        if (folded.size() <= kLongestEdited) {
            for (std::string& variant : Variants(folded)) {
                by_variant_[std::move(variant)].push_back(i);
            }
        }
    }
}

std::optional<std::string> NearNames::Meant(std::string_view missing) const
{
    const std::string folded = AsciiLowered(missing);
    // Twice the edits, so that another extension ranks at three.
    constexpr std::size_t kOtherExtension = 3;
    const std::size_t allowed = Stem(folded).size() > 3 ? 2 : 1;
    std::size_t best_rank = std::numeric_limits<std::size_t>::max();
    std::size_t best = 0;
    const auto consider = [&](std::size_t entry, std::size_t rank) {
        if (rank < best_rank || (rank == best_rank && entry < best)) {
            best_rank = rank;
            best = entry;
        }
    };
    const auto same_stem = by_stem_.find(std::string(Stem(folded)));
    if (same_stem != by_stem_.end()) {
        for (const std::size_t entry : same_stem->second) {
            if (AsciiLowered(entries_[entry]) != folded) {
                consider(entry, kOtherExtension);
            }
        }
    }
    if (folded.size() <= kLongestEdited) {
        // Two names within one edit, or two of most kinds, share a variant.
        for (const std::string& variant : Variants(folded)) {
            const auto found = by_variant_.find(variant);
            if (found == by_variant_.end()) {
                continue;
            }
            for (const std::size_t entry : found->second) {
                const std::size_t edits = EditDistance(folded, AsciiLowered(entries_[entry]));
                if (edits != 0 && edits <= allowed) {
                    consider(entry, 2 * edits);
                }
            }
        }
    }
    if (best_rank == std::numeric_limits<std::size_t>::max()) {
        return std::nullopt;
    }
    return entries_[best];
}

} // namespace pavo
