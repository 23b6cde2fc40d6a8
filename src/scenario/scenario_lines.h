#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pavo {

// The lines of the scenario file as byte strings, in file order.
// Page n (1-based) is lines 6(n-1) to 6n-1; lines are read by 0-based index.
class ScenarioLines {
public:
    ScenarioLines() = default;
    explicit ScenarioLines(std::string_view bytes) { Load(bytes); }

    // Replaces the lines with those of `bytes`. A line ends at CR, LF or
    // CR LF; a NUL byte ends the text altogether.
    void Load(std::string_view bytes);

    // Throws ListIndexError for an index the scenario does not have.
    const std::string& Line(std::int64_t index) const;
    bool Has(std::int64_t index) const { return index >= 0 && index < static_cast<std::int64_t>(lines_.size()); }

private:
    std::vector<std::string> lines_;
};

// Reads a whole file; throws FileOpenError (with `shown_name`) when it cannot.
std::string ReadWholeFile(const std::filesystem::path& file, const std::string& shown_name);

} // namespace pavo
