#pragma once

#include "core/text_encoding.h"

#include <cstdint>
#include <filesystem>
#include <functional>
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
// long scenario costs no more than reading its file (and one pass over it
// that tells its encoding).
class ScenarioLines {
public:
    ScenarioLines() = default;
    explicit ScenarioLines(std::string bytes) { Load(std::move(bytes)); }

    // Replaces the lines with those of `bytes`. A line ends at CR, LF or
    // CR LF; a NUL byte ends the text altogether. The encoding is told once
    // for the whole file (DetectTextEncoding); a UTF-8 file's byte-order mark
    // is no part of line 0, while in a CP932 file it stays there.
    void Load(std::string bytes);

    // How the lines are to be read; they are handed out as bytes either way.
    TextEncoding encoding() const { return encoding_; }

    // Throws ListIndexError for an index the scenario does not have. The
    // view lives as long as the lines are not loaded anew.
    std::string_view Line(std::int64_t index) const;
    bool Has(std::int64_t index) const { return index >= 0 && SplitThrough(index); }

    // The index of the first line after line `index` that `wanted` accepts,
    // or -1 when none does (or there is no line `index`). The lines passed
    // over are not kept: a long tail after the end marker costs no memory.
    std::int64_t FindLineAfter(std::int64_t index, const std::function<bool(std::string_view)>& wanted) const;

private:
    struct Place {
        std::size_t offset;
        std::size_t length;
    };

    // Splits the text up to line `index`; true when the text has that line.
    bool SplitThrough(std::int64_t index) const;

    std::string text_;
    TextEncoding encoding_ = TextEncoding::Cp932;
    // What is split so far: the places of the lines found, and where the
    // next line starts (npos once the text is used up).
    mutable std::vector<Place> lines_;
    mutable std::size_t next_ = std::string::npos;
};

} // namespace pavo
