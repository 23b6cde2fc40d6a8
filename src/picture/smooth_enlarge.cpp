#include "picture/smooth_enlarge.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#define PAVO_ENLARGE_AVX2 1
#include <immintrin.h>
#endif

namespace pavo {
namespace {

constexpr int kWeightBits = 6;
constexpr int kOne = 1 << kWeightBits; // a whole weight
constexpr int kHalf = kOne / 2;

// Where a target pixel of one axis takes its colour from: the two nearest
// source pixels and the second one's weight in 64ths.
struct Tap {
    int first = 0;
    int second = 0;
    int weight = 0;
};

// Target pixel t's centre falls on source position ((2t + 1) n - N) / 2N,
// rounded to 64ths and kept inside the first and last source centres.
std::vector<Tap> Taps(int source, int target)
{
    std::vector<Tap> taps(static_cast<std::size_t>(target));
    const std::int64_t n = source;
    const std::int64_t big_n = target;
    for (std::int64_t t = 0; t < big_n; ++t) {
        const std::int64_t offset = ((2 * t + 1) * n - big_n) * kOne;
        std::int64_t at = offset <= 0 ? 0 : (offset + big_n) / (2 * big_n);
        at = std::min(at, (n - 1) * kOne);
        Tap& tap = taps[static_cast<std::size_t>(t)];
        tap.first = static_cast<int>(at >> kWeightBits);
        tap.weight = static_cast<int>(at & (kOne - 1));
        tap.second = tap.weight == 0 ? tap.first : tap.first + 1;
    }
    return taps;
}

inline std::uint8_t Blend(unsigned a, unsigned b, unsigned weight)
{
    return static_cast<std::uint8_t>((a * (kOne - weight) + b * weight + kHalf) >> kWeightBits);
}

// Enlarges one source row across, for target pixels [from, to).
void ScaleRowPortable(
    const std::uint8_t* row, const std::vector<Tap>& taps, int from, int to, std::uint8_t* out)
{
    for (int t = from; t < to; ++t) {
        const Tap& tap = taps[static_cast<std::size_t>(t)];
        const std::uint8_t* a = row + static_cast<std::size_t>(tap.first) * 4;
        const std::uint8_t* b = row + static_cast<std::size_t>(tap.second) * 4;
        std::uint8_t* o = out + static_cast<std::size_t>(t) * 4;
        for (int c = 0; c < 4; ++c) {
            o[c] = Blend(a[c], b[c], static_cast<unsigned>(tap.weight));
        }
    }
}

// Blends two enlarged rows into a target row, for bytes [from, to).
void BlendRowsPortable(const std::uint8_t* upper, const std::uint8_t* lower, int weight, std::size_t from,
    std::size_t to, std::uint8_t* out)
{
    for (std::size_t i = from; i < to; ++i) {
        out[i] = Blend(upper[i], lower[i], static_cast<unsigned>(weight));
    }
}

#ifdef PAVO_ENLARGE_AVX2

// Eight target pixels of a row that one load of eight source pixels covers:
// which of them each blends, and the weights laid out for
// _mm256_maddubs_epi16 after the bytes of the two are interleaved (target
// pixels 0, 1, 4, 5 in `low`, 2, 3, 6, 7 in `high`).
struct alignas(32) TapGroup {
    std::array<std::int32_t, 8> first;
    std::array<std::int32_t, 8> second;
    std::array<std::int8_t, 32> low;
    std::array<std::int8_t, 32> high;
    int base = 0; // the first source pixel loaded
    int target = 0; // the first target pixel
};

// The groups of eight target pixels from the left, as long as each group's
// source pixels fit in one load of eight, the last one ending at the row's
// end (doing again some pixels of the one before); what the groups do not
// reach is left to the portable code.
std::vector<TapGroup> Groups(const std::vector<Tap>& taps, int source_width)
{
    std::vector<TapGroup> groups;
    if (source_width < 8 || taps.size() < 8) {
        return groups;
    }
    for (std::size_t next = 0; next < taps.size(); next += 8) {
        const std::size_t t = std::min(next, taps.size() - 8);
        TapGroup group;
        group.target = static_cast<int>(t);
        group.base = std::min(taps[t].first, source_width - 8);
        if (taps[t + 7].second - group.base > 7) {
            break;
        }
        for (std::size_t i = 0; i < 8; ++i) {
            const Tap& tap = taps[t + i];
            group.first[i] = tap.first - group.base;
            group.second[i] = tap.second - group.base;
            // After unpacking within 128-bit lanes: pixels 0, 1 | 4, 5 low, 2, 3 | 6, 7 high.
            const std::size_t lane = i / 4;
            const std::size_t slot = lane * 2 + (i % 2);
            auto& weights = (i % 4) < 2 ? group.low : group.high;
            for (std::size_t c = 0; c < 4; ++c) {
                weights[slot * 8 + c * 2] = static_cast<std::int8_t>(kOne - tap.weight);
                weights[slot * 8 + c * 2 + 1] = static_cast<std::int8_t>(tap.weight);
            }
        }
        groups.push_back(group);
    }
    return groups;
}

// (x + 32) >> 6 for the 16-bit sums of two weighted bytes, packed to bytes.
__attribute__((target("avx2"))) inline __m256i RoundAndPack(__m256i low, __m256i high)
{
    const __m256i by_64ths = _mm256_set1_epi16(1 << (15 - kWeightBits));
    return _mm256_packus_epi16(_mm256_mulhrs_epi16(low, by_64ths), _mm256_mulhrs_epi16(high, by_64ths));
}

// Returns up to which target pixel it did the row.
__attribute__((target("avx2"))) int ScaleRowAvx2(
    const std::uint8_t* row, const std::vector<TapGroup>& groups, std::uint8_t* out)
{
    for (const TapGroup& group : groups) {
        const __m256i pixels = _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(row + static_cast<std::size_t>(group.base) * 4));
        const __m256i first = _mm256_permutevar8x32_epi32(
            pixels, _mm256_load_si256(reinterpret_cast<const __m256i*>(group.first.data())));
        const __m256i second = _mm256_permutevar8x32_epi32(
            pixels, _mm256_load_si256(reinterpret_cast<const __m256i*>(group.second.data())));
        const __m256i low = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(first, second),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(group.low.data())));
        const __m256i high = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(first, second),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(group.high.data())));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + static_cast<std::size_t>(group.target) * 4),
            RoundAndPack(low, high));
    }
    return groups.empty() ? 0 : groups.back().target + 8;
}

// Target rows that blend the same two enlarged rows, with their weights:
// each 32 bytes of the two are loaded and interleaved once for all of them.
template <int kRows> struct BlendedRows {
    std::array<int, kRows> weight;
    std::array<std::uint8_t*, kRows> out;
};

// Each row's weights of the two, byte by byte for _mm256_maddubs_epi16.
template <int kRows> struct BlendWeights {
    __m256i weights[kRows];
};

template <int kRows>
__attribute__((target("avx2"))) inline void Blend32(const std::uint8_t* upper, const std::uint8_t* lower,
    const BlendedRows<kRows>& rows, const BlendWeights<kRows>& weights, std::size_t at)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + at));
    const __m256i pairs_low = _mm256_unpacklo_epi8(a, b);
    const __m256i pairs_high = _mm256_unpackhi_epi8(a, b);
    for (int r = 0; r < kRows; ++r) {
        const __m256i low = _mm256_maddubs_epi16(pairs_low, weights.weights[r]);
        const __m256i high = _mm256_maddubs_epi16(pairs_high, weights.weights[r]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rows.out[r] + at), RoundAndPack(low, high));
    }
}

// Does whole rows of 32 bytes or more (the last block ending at the row's
// end, doing again some bytes of the one before).
template <int kRows>
__attribute__((target("avx2"))) void BlendRowsAvx2(
    const std::uint8_t* upper, const std::uint8_t* lower, const BlendedRows<kRows>& rows, std::size_t bytes)
{
    BlendWeights<kRows> weights;
    for (int r = 0; r < kRows; ++r) {
        weights.weights[r]
            = _mm256_set1_epi16(static_cast<short>((rows.weight[r] << 8) | (kOne - rows.weight[r])));
    }
    std::size_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        Blend32(upper, lower, rows, weights, i);
        Blend32(upper, lower, rows, weights, i + 32);
    }
    if (bytes - i > 32) {
        Blend32(upper, lower, rows, weights, i);
    }
    if (i < bytes) {
        Blend32(upper, lower, rows, weights, bytes - 32);
    }
}

#endif

// The source rows enlarged across, the two latest kept.
class ScaledRows {
public:
    ScaledRows(XrgbPixels source, int target_width, bool vector_unit)
        : source_(source)
        , width_(target_width)
        , taps_(Taps(source.width, target_width))
    {
#ifdef PAVO_ENLARGE_AVX2
        if (vector_unit) {
            groups_ = Groups(taps_, source.width);
        }
#else
        (void)vector_unit;
#endif
        for (auto& row : rows_) {
            row.resize(static_cast<std::size_t>(target_width) * 4);
        }
    }

    // Source row `y` enlarged across; the row asked for before it stays valid.
    const std::uint8_t* Row(int y)
    {
        for (std::size_t i = 0; i < 2; ++i) {
            if (index_[i] == y) {
                return rows_[i].data();
            }
        }
        const std::size_t slot = index_[0] < index_[1] ? 0 : 1; // the older row, for rows asked in order
        index_[slot] = y;
        std::uint8_t* out = rows_[slot].data();
        const std::uint8_t* row
            = source_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(source_.stride);
        int done = 0;
#ifdef PAVO_ENLARGE_AVX2
        if (!groups_.empty()) {
            done = ScaleRowAvx2(row, groups_, out);
        }
#endif
        ScaleRowPortable(row, taps_, done, width_, out);
        return out;
    }

private:
    XrgbPixels source_;
    int width_;
    std::vector<Tap> taps_;
#ifdef PAVO_ENLARGE_AVX2
    std::vector<TapGroup> groups_;
#endif
    std::array<std::vector<std::uint8_t>, 2> rows_;
    std::array<int, 2> index_ { -1, -1 };
};

bool Avx2()
{
#ifdef PAVO_ENLARGE_AVX2
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

} // namespace

bool HasEnlargingVectorUnit()
{
    return Avx2();
}

void EnlargeSmoothly(XrgbPixels source, XrgbCanvas target, VectorUnit unit)
{
    const bool vector_unit = unit == VectorUnit::Best && Avx2();
    ScaledRows rows(source, target.width, vector_unit);
    const std::vector<Tap> down = Taps(source.height, target.height);
    const std::size_t bytes = static_cast<std::size_t>(target.width) * 4;
    const auto target_row = [&](int y) {
        return target.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(target.stride);
    };
    for (int y = 0; y < target.height; ++y) {
        const Tap& tap = down[static_cast<std::size_t>(y)];
        const std::uint8_t* upper = rows.Row(tap.first);
        const std::uint8_t* lower = rows.Row(tap.second);
#ifdef PAVO_ENLARGE_AVX2
        if (vector_unit && bytes >= 32) {
            const Tap* next = y + 1 < target.height ? &down[static_cast<std::size_t>(y) + 1] : nullptr;
            if (next && next->first == tap.first && next->second == tap.second) {
                BlendRowsAvx2<2>(upper, lower,
                    { { tap.weight, next->weight }, { target_row(y), target_row(y + 1) } }, bytes);
                ++y;
            } else {
                BlendRowsAvx2<1>(upper, lower, { { tap.weight }, { target_row(y) } }, bytes);
            }
            continue;
        }
#endif
        BlendRowsPortable(upper, lower, tap.weight, 0, bytes, target_row(y));
    }
}

} // namespace pavo
