#pragma once

#include "core/window_controls.h"

namespace pavo {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white), and the
// contrast ratio of two colours, 1:1 to 21:1, as WCAG 2 defines them.
double RelativeLuminance(Rgb colour);
double ContrastRatio(Rgb a, Rgb b);

// `over` laid on `under` at `opacity` (0 to 1), channel by channel.
Rgb Blend(Rgb over, Rgb under, double opacity);

// What readable text is drawn against: black or white, whichever contrasts
// more with the text's colour (a white or yellow text gets black, a blue or
// black text white). The outline is drawn in it, and the band behind the
// text lines too, at kBandOpacity, so that on any picture the text keeps a
// contrast of 4.5:1 against the band.
Rgb OppositeOf(Rgb text);
inline constexpr double kBandOpacity = 0.8;

} // namespace pavo
