#include "core/text_contrast.h"

#include <algorithm>
#include <cmath>

namespace pavo {
namespace {

double Linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t Mix(std::uint8_t over, std::uint8_t under, double opacity)
{
    return static_cast<std::uint8_t>(std::lround(over * opacity + under * (1 - opacity)));
}

} // namespace

double RelativeLuminance(Rgb colour)
{
    return 0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) + 0.0722 * Linear(colour.blue);
}

double ContrastRatio(Rgb a, Rgb b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb Blend(Rgb over, Rgb under, double opacity)
{
    return { Mix(over.red, under.red, opacity), Mix(over.green, under.green, opacity),
        Mix(over.blue, under.blue, opacity) };
}

Rgb OppositeOf(Rgb text)
{
    constexpr Rgb black { 0, 0, 0 };
    constexpr Rgb white { 255, 255, 255 };
    return ContrastRatio(text, black) >= ContrastRatio(text, white) ? black : white;
}

} // namespace pavo
