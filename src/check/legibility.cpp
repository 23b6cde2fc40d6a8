#include "check/legibility.h"

#include "core/page_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace pavo {
namespace {

constexpr int kColumns = kPageWidth - kTextLineLeft;

// The relative luminance of an sRGB channel value, linearised.
const std::array<double, 256>& LinearChannel()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values {};
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            values[v] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return values;
    }();
    return table;
}

double Luminance(std::uint32_t argb)
{
    const std::array<double, 256>& linear = LinearChannel();
    return 0.2126 * linear[argb >> 16 & 0xFF] + 0.7152 * linear[argb >> 8 & 0xFF]
        + 0.0722 * linear[argb & 0xFF];
}

double Luminance(Rgb colour)
{
    return RelativeLuminance(colour);
}

double Ratio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

TextBackdrop::TextBackdrop(const Bitmap& picture, int line_height)
    : rows_(std::max(line_height, 0))
    , sums_(3 * (kColumns + 1), 0.0)
{
    for (int label = 0; label < 3; ++label) {
        double* sums = sums_.data() + label * (kColumns + 1);
        for (int c = 0; c < kColumns; ++c) {
            const int x = kTextLineLeft + c;
            double column = 0; // the black around a smaller picture adds nothing
            for (int y = kTextLineTops[label]; y < kTextLineTops[label] + rows_; ++y) {
                if (x >= picture.width || y >= picture.height || y >= kPageHeight) {
                    continue;
                }
                const std::uint8_t* at = picture.pixels.data() + static_cast<std::size_t>(y) * picture.stride
                    + static_cast<std::size_t>(x) * BytesPerPixel(picture.format);
                std::uint32_t argb = 0;
                if (picture.format == Bitmap::Format::Indexed8) {
                    argb = *at < picture.palette.size() ? picture.palette[*at] : 0;
                } else {
                    std::memcpy(&argb, at, sizeof argb);
                }
                column += Luminance(argb);
            }
            sums[c + 1] = sums[c] + column;
        }
    }
}

double TextBackdrop::Contrast(int label, int width, Rgb colour) const
{
    const int columns = std::clamp(width, 0, kColumns);
    if (columns == 0 || rows_ == 0) {
        return 21.0;
    }
    const double* sums = sums_.data() + (std::clamp(label, 1, 3) - 1) * (kColumns + 1);
    const double text = Luminance(colour);
    double lowest = 21.0;
    for (int left = 0; left < columns; left += rows_) {
        const int right = std::min(left + rows_, columns);
        const double mean = (sums[right] - sums[left]) / ((right - left) * rows_);
        lowest = std::min(lowest, Ratio(mean, text));
    }
    return lowest;
}

} // namespace pavo
