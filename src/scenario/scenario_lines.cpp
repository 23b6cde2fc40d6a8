#include "scenario/scenario_lines.h"

#include "app/program_errors.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdio>
#include <memory>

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
        const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)),
                                          _mm_cmpeq_epi8(bytes, nul));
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

} // namespace

void ScenarioLines::Load(std::string bytes)
{
    text_ = std::move(bytes);
    lines_.clear();
    next_ = 0;
}

bool ScenarioLines::SplitThrough(std::int64_t index) const
{
    const std::string_view text(text_);
    while (static_cast<std::int64_t>(lines_.size()) <= index) {
        if (next_ >= text.size() || text[next_] == '\0') {
            next_ = std::string::npos;
            return false;
        }
        std::size_t at = FindLineEnd(text, next_);
        lines_.push_back({next_, at - next_});
        if (at != text.size() && text[at] == '\r') {
            ++at;
        }
        if (at != text.size() && text[at] == '\n') {
            ++at;
        }
        next_ = at;
    }
    return true;
}

std::string_view ScenarioLines::Line(std::int64_t index) const
{
    if (!Has(index)) {
        throw ListIndexError(index);
    }
    const Place& place = lines_[static_cast<std::size_t>(index)];
    return std::string_view(text_).substr(place.offset, place.length);
}

namespace {

// Reads a whole file into a byte container in one read of its size.
template <class Bytes>
Bytes ReadAll(const std::filesystem::path& file, const std::string& shown_name)
{
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        throw FileOpenError(shown_name);
    }
    std::unique_ptr<std::FILE, FileCloser> stream(std::fopen(file.c_str(), "rb"));
    if (!stream) {
        throw FileOpenError(shown_name);
    }
    Bytes content;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error) {
        content.resize(static_cast<std::size_t>(size));
        content.resize(std::fread(content.data(), 1, content.size(), stream.get()));
    }
    // A file that grew meanwhile, or whose size was not known, is read on.
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream.get())) > 0) {
        content.insert(content.end(), buffer, buffer + got);
    }
    if (std::ferror(stream.get())) {
        throw FileOpenError(shown_name);
    }
    return content;
}

} // namespace

std::string ReadWholeFile(const std::filesystem::path& file, const std::string& shown_name)
{
    return ReadAll<std::string>(file, shown_name);
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file, const std::string& shown_name)
{
    return ReadAll<std::vector<std::uint8_t>>(file, shown_name);
}

} // namespace pavo
