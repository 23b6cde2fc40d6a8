#pragma once

#include <cstdint>

namespace pavo {

// The reading position. The story reader owns it, the page presenter and the
// bookmark commands change it, the bookmark file stores it; the window only
// reads it.
struct PageCounters {
    std::int32_t PageNo = 1; // the page now shown, 1-based
    std::int32_t SwapCount = 1; // image-change counter; only its parity is used
};

// Odd counters (negative ones too) show Image2, even ones Image1.
constexpr bool IsOdd(std::int32_t swap_count)
{
    return swap_count % 2 != 0;
}

// The counter grows for as long as the story runs; let it wrap, not overflow.
constexpr std::int32_t NextSwapCount(std::int32_t swap_count)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(swap_count) + 1u);
}

} // namespace pavo
