// Scenario files come from story authors and are read as they are: any bytes
// must split into lines without a fault, and every line must decode from CP932
// to valid UTF-8 for the window to show.

#include "core/cp932.h"
#include "core/program_errors.h"
#include "fuzz_check.h"
#include "scenario/scenario_encoding.h"
#include "scenario/scenario_lines.h"
#include "utf8_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using pavo::fuzz::IsValidUtf8;

bool ThrowsListIndexError(const pavo::ScenarioLines& lines, std::int64_t index)
{
    try {
        lines.Line(index);
    } catch (const pavo::ListIndexError&) {
        return true;
    }
    return false;
}

// The text the lines come from: everything before the first NUL, less the
// line-end bytes.
std::string TextWithoutLineEnds(std::string_view bytes)
{
    std::string text;
    for (char c : bytes.substr(0, bytes.find('\0'))) {
        if (c != '\r' && c != '\n') {
            text += c;
        }
    }
    return text;
}

void CheckDecoded(std::string_view cp932)
{
    const std::string utf8 = pavo::Cp932ToUtf8(cp932);
    PAVO_FUZZ_CHECK(IsValidUtf8(utf8));
    // Every byte turns into something (a character or U+FFFD).
    PAVO_FUZZ_CHECK(utf8.empty() == cp932.empty());
    bool ascii = true;
    for (char c : cp932) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (ascii) {
        PAVO_FUZZ_CHECK(utf8 == cp932);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The checker itself, on inputs whose answer is known.
    PAVO_FUZZ_CHECK(IsValidUtf8("a\xE6\xBC\xA2\xEF\xBF\xBD\xF0\x9F\x90\x88"));
    PAVO_FUZZ_CHECK(!IsValidUtf8("\xC0\x80")); // overlong NUL
    PAVO_FUZZ_CHECK(!IsValidUtf8("\xED\xA0\x80")); // surrogate
    PAVO_FUZZ_CHECK(!IsValidUtf8("\xF4\x90\x80\x80")); // past U+10FFFF
    PAVO_FUZZ_CHECK(!IsValidUtf8("\xE6\xBC")); // cut short
    PAVO_FUZZ_CHECK(!IsValidUtf8("\x82\xA0")); // CP932 left undecoded
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // In file order, as the program reads them.
    const pavo::ScenarioLines lines { std::string(bytes) };
    PAVO_FUZZ_CHECK(lines.encoding() == pavo::DetectTextEncoding(bytes));
    // A UTF-8 scenario's byte-order mark is not part of line 0.
    const std::size_t mark
        = lines.encoding() == pavo::TextEncoding::Utf8 && bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    const std::string_view text = bytes.substr(mark);
    std::vector<std::string> copies;
    std::string joined;
    while (lines.Has(static_cast<std::int64_t>(copies.size()))) {
        const std::string_view line = lines.Line(static_cast<std::int64_t>(copies.size()));
        PAVO_FUZZ_CHECK(line.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos);
        CheckDecoded(line);
        joined += line;
        copies.emplace_back(line);
    }
    const auto count = static_cast<std::int64_t>(copies.size());
    PAVO_FUZZ_CHECK(ThrowsListIndexError(lines, count));
    PAVO_FUZZ_CHECK(ThrowsListIndexError(lines, count + 1));
    PAVO_FUZZ_CHECK(ThrowsListIndexError(lines, -1));
    PAVO_FUZZ_CHECK(!lines.Has(-1));
    PAVO_FUZZ_CHECK(!lines.Has(std::numeric_limits<std::int64_t>::max()));
    // Splitting loses the line ends and nothing else.
    PAVO_FUZZ_CHECK(joined == TextWithoutLineEnds(text));
    // One line per line end (CR, LF or CR LF), plus one for an unended last line.
    const std::size_t text_size = std::min(text.find('\0'), text.size());
    std::int64_t ends = 0;
    for (std::size_t k = 0; k < text_size; ++k) {
        ends += text[k] == '\n' || (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n'));
    }
    const bool unended = text_size > 0 && text[text_size - 1] != '\r' && text[text_size - 1] != '\n';
    PAVO_FUZZ_CHECK(count == ends + (unended ? 1 : 0));

    // Lines are split only as far as they are asked for: asking in any other
    // order gives the same lines, and a line read early stays valid while
    // later ones are split.
    const pavo::ScenarioLines probed { std::string(bytes) };
    std::vector<std::pair<std::int64_t, std::string_view>> seen;
    std::uint32_t state = static_cast<std::uint32_t>(size) * 2654435761u + (size > 0 ? data[0] : 0u);
    for (int k = 0; k < 8; ++k) {
        state = state * 1103515245u + 12345u;
        const std::int64_t index
            = static_cast<std::int64_t>((state >> 8) % static_cast<std::uint32_t>(count + 3)) - 1;
        const bool has = index >= 0 && index < count;
        PAVO_FUZZ_CHECK(probed.Has(index) == has);
        if (has) {
            seen.emplace_back(index, probed.Line(index));
        } else {
            PAVO_FUZZ_CHECK(ThrowsListIndexError(probed, index));
        }
    }
    for (std::int64_t k = count - 1; k >= 0; --k) {
        PAVO_FUZZ_CHECK(probed.Line(k) == copies[static_cast<std::size_t>(k)]);
    }
    for (const auto& [index, line] : seen) {
        PAVO_FUZZ_CHECK(line == copies[static_cast<std::size_t>(index)]);
    }

    // Loading again replaces every line: the same as a fresh load of the rest.
    pavo::ScenarioLines reloaded { std::string(bytes) };
    reloaded.Has(count / 2);
    const std::string_view tail = bytes.substr(size / 2);
    reloaded.Load(std::string(tail));
    const pavo::ScenarioLines fresh { std::string(tail) };
    std::int64_t i = 0;
    for (; fresh.Has(i); ++i) {
        PAVO_FUZZ_CHECK(reloaded.Has(i) && reloaded.Line(i) == fresh.Line(i));
    }
    PAVO_FUZZ_CHECK(!reloaded.Has(i));

    // Names and messages decode the whole of a line, and other text may hold
    // any byte.
    CheckDecoded(bytes);
    return 0;
}
