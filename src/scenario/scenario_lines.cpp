#include "scenario/scenario_lines.h"

#include "core/program_errors.h"
#include "scenario/scenario_encoding.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pavo {

namespace {

// The first CR, LF or NUL at or after `at`, or the end of `text`. Sixteen
// bytes at a time where the processor allows: lines are mostly body.
std::size_t FindLineEnd(std::string_view text, std::size_t at)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i ends = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)), _mm_cmpeq_epi8(bytes, nul));
        const int hits = _mm_movemask_epi8(ends);
        if (hits != 0) {
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
        }
    }
#endif
    while (at != text.size() && text[at] != '\n' && text[at] != '\r' && text[at] != '\0') {
        ++at;
    }
    return at;
}

// Where the line after the one that ends at `at` starts: past a CR, then
// past an LF.
std::size_t AfterLineEnd(std::string_view text, std::size_t at)
{
    if (at != text.size() && text[at] == '\r') {
        ++at;
    }
    if (at != text.size() && text[at] == '\n') {
        ++at;
    }
    return at;
}

bool EndsText(std::string_view text, std::size_t at)
{
    return at >= text.size() || text[at] == '\0';
}

} // namespace

void ScenarioLines::Load(std::string bytes)
{
    encoding_ = DetectTextEncoding(bytes);
    text_ = std::move(bytes);
    lines_.clear();
    // Splitting starts after a UTF-8 byte-order mark: no copy of the text.
    next_ = encoding_ == TextEncoding::Utf8 && text_.starts_with(kUtf8ByteOrderMark)
        ? kUtf8ByteOrderMark.size()
        : 0;
}

bool ScenarioLines::SplitThrough(std::int64_t index) const
{
    const std::string_view text(text_);
    while (static_cast<std::int64_t>(lines_.size()) <= index) {
        if (EndsText(text, next_)) {
            next_ = std::string::npos;
            return false;
        }
        const std::size_t at = FindLineEnd(text, next_);
        lines_.push_back({ next_, at - next_ });
        next_ = AfterLineEnd(text, at);
    }
    return true;
}

std::int64_t ScenarioLines::FindLineAfter(
    std::int64_t index, const std::function<bool(std::string_view)>& wanted) const
{
    if (!Has(index)) {
        return -1;
    }
    const std::string_view text(text_);
    const Place& place = lines_[static_cast<std::size_t>(index)];
    std::size_t start = AfterLineEnd(text, place.offset + place.length);
    for (std::int64_t k = index + 1; !EndsText(text, start); ++k) {
        const std::size_t at = FindLineEnd(text, start);
        if (wanted(text.substr(start, at - start))) {
            return k;
        }
        start = AfterLineEnd(text, at);
    }
    return -1;
}

std::string_view ScenarioLines::Line(std::int64_t index) const
{
    if (!Has(index)) {
        throw ListIndexError(index);
    }
    const Place& place = lines_[static_cast<std::size_t>(index)];
    return std::string_view(text_).substr(place.offset, place.length);
}

} // namespace pavo
