#pragma once

#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>

namespace pavo {

// libjpeg-turbo's floating-point inverse DCT on x86 works on four columns or
// rows at a time (SSE2). This one does the very same operations, in the same
// order, on eight at a time (AVX2), so it gives the same bytes for every
// block at about half the instructions.
//
// Called after jpeg_start_decompress (and any jpeg_crop_scanline), it takes
// the place of the library's method for each component that uses it, and
// returns whether it did. It does so only on a processor with AVX2, for the
// floating-point method at full size, and once it has given the library's
// bytes for a set of sample blocks (from the even to the extreme, checked
// once per run): a library whose method computes otherwise (its portable C
// code, another vector unit) keeps its own.
bool UseEightWideFloatIdct(jpeg_decompress_struct& cinfo);

} // namespace pavo
