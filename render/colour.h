// Turning a pattern value into a colour slot of a palette, under the three colour-range
// modes, and the height at which each slot stands on the strip and the graph.
#pragma once

#include <cstdint>

#include "model/tables.h"

namespace tess {

// Colour slot 0 to 16 of the value ZZ under range mode InxRange (0 even, 1 logarithmic,
// 2 inverse logarithmic). Any arithmetic failure gives slot 0, as does an unknown mode.
int16_t InxColor(double ZZ, int16_t InxRange);

// Height in Z units of slot k under the range mode; 0 on any failure or unknown mode.
float LevelColor(int16_t k, int16_t InxRange);

// The colour a painter gives a point: the value's slot while ZZ < 16, slot 0 beyond.
inline Colour PointColour(const PaletteTable& palettes, int16_t InxSpectr, double ZZ,
                          int16_t InxRange) {
  const auto& pal = palettes.Pal[InxSpectr];
  return ZZ < 16 ? pal[InxColor(ZZ, InxRange)] : pal[0];
}

}  // namespace tess
