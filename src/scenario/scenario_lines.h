#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pavo {

// The lines of the scenario file as byte strings, in file order.
// Page n (1-based) is lines 6(n-1) to 6n-1; lines are read by 0-based index.
//
// The text is split into lines as far as the lines are asked for: start-up
// reads page 1's lines only, and each page turn the next few, so even a very
// long scenario costs no more than reading its file.
class ScenarioLines {
public:
    ScenarioLines() = default;
    explicit ScenarioLines(std::string bytes) { Load(std::move(bytes)); }

    // Replaces the lines with those of `bytes`. A line ends at CR, LF or
    // CR LF; a NUL byte ends the text altogether.
    void Load(std::string bytes);

    // Throws ListIndexError for an index the scenario does not have. The
    // view lives as long as the lines are not loaded anew.
    std::string_view Line(std::int64_t index) const;
    bool Has(std::int64_t index) const { return index >= 0 && SplitThrough(index); }

private:
    struct Place {
        std::size_t offset;
        std::size_t length;
    };

    // Splits the text up to line `index`; true when the text has that line.
    bool SplitThrough(std::int64_t index) const;

    std::string text_;
    // What is split so far: the places of the lines found, and where the
    // next line starts (npos once the text is used up).
    mutable std::vector<Place> lines_;
    mutable std::size_t next_ = std::string::npos;
};

} // namespace pavo
