#pragma once

namespace pavo {

// Where the window puts a page, in the page's own pixels (its picture's
// top-left corner is 0,0): the picture area, and the three text lines over
// it, each drawn from its top-left corner.
inline constexpr int kPageWidth = 640;
inline constexpr int kPageHeight = 480;
inline constexpr int kTextLineLeft = 18;
inline constexpr int kTextLineTops[3] = { 260, 320, 380 };

} // namespace pavo
