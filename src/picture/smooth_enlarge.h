#pragma once

#include <cstdint>

namespace pavo {

// Xrgb32 pixels (see Bitmap): `width` x `height`, rows `stride` bytes apart.
struct XrgbPixels {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Where enlarged Xrgb32 pixels go.
struct XrgbCanvas {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Which code runs: the fastest the processor has (AVX2 on x86), or the
// portable code alone. Both give exactly the same pixels.
enum class VectorUnit { Best, None };

// Whether VectorUnit::Best uses vector instructions on this processor.
bool HasEnlargingVectorUnit();

// Fills `target` with `source` enlarged smoothly (bilinear: each target
// pixel's centre mapped onto the source, the four nearest pixels' centres
// weighted in 64ths, rows first; the edges are extended). `target` must be at
// least as large as `source` both ways, and `source` not empty. Every
// target pixel is written, opaque (0xFF in its top byte).
void EnlargeSmoothly(XrgbPixels source, XrgbCanvas target, VectorUnit unit = VectorUnit::Best);

} // namespace pavo
