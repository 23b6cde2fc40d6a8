#pragma once

#include "core/text_contrast.h"
#include "core/window_controls.h"
#include "picture/bitmap.h"

#include <vector>

namespace pavo {

// What large text needs (WCAG's minimum for text of 18 points, as the text
// lines are).
inline constexpr double kLegibleContrast = 3.0;

// The picture under the page's three text lines (kTextLineLeft,
// kTextLineTops), kept as much as judging their legibility needs: for each
// line's place, the relative luminance of the pixels it covers added up
// column by column from its left edge to the page's right edge. A line of
// any width is then judged without the picture.
class TextBackdrop {
public:
    // `picture` as the pane shows it from the page's top-left corner; the
    // page around a smaller picture is black. Text lines are `line_height`
    // pixels high.
    TextBackdrop(const Bitmap& picture, int line_height);

    // How text of `colour` on text line `label` (1 to 3), `width` pixels wide
    // from its left edge, stands out: its contrast ratio with the picture's
    // mean luminance under each character cell (as wide as the line is
    // high), the lowest of them. 21 when it covers nothing of the page.
    double Contrast(int label, int width, Rgb colour) const;

private:
    int rows_ = 0;
    // [label][columns 0..n]: the luminance of the first `columns` columns.
    std::vector<double> sums_;
};

} // namespace pavo
