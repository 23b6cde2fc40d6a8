#pragma once

#include <QFont>

namespace pavo {

// The stories were laid out for "ＭＳ Ｐゴシック", a proportional Japanese
// Gothic that Linux systems do not have. Map it to the proportional Gothics
// they do have, so that text keeps its designed width. The first of them the
// system has is remembered for DesignedFont.
void RegisterJapaneseFontSubstitutes();

// The text lines' character height: 18 points at 96 dots per inch.
inline constexpr int kTextLinePixelSize = 24;

// The text lines' font at a character height in pixels: the installed
// substitute by its own name (after RegisterJapaneseFontSubstitutes), else
// the designed family, which Qt then maps.
QFont DesignedFont(int pixel_size);

} // namespace pavo
