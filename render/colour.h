// Turning a pattern value into a colour slot of a palette, under the three colour-range
// modes, and the height at which each slot stands on the strip and the graph.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "formulas/arith.h"
#include "model/tables.h"

namespace tess {

namespace detail {
// The nearest whole number (halfway to even) as a 16-bit integer; false when it does not fit.
inline bool ToInt16(double v, int16_t& out) {
  const double r = arith::RoundHalfEven(v);
  if (!(r >= -32768.0 && r <= 32767.0)) return false;
  out = static_cast<int16_t>(r);
  return true;
}
}  // namespace detail

// Colour slot 0 to 16 of the value ZZ under range mode InxRange (0 even, 1 logarithmic,
// 2 inverse logarithmic). Any arithmetic failure gives slot 0, as does an unknown mode.
// Inline: the painters ask for it at every point.
inline int16_t InxColor(double ZZ, int16_t InxRange) {
  int16_t n;
  if (!detail::ToInt16(ZZ, n)) return 0;
  double slot;
  switch (InxRange) {
    case 0:
      // Callers ask only for values below 16; anything else must not reach past slot 16.
      return n >= 0 && n < kPaletteSlots ? n : 0;
    case 1:
      if (n <= 0) return 0;  // the logarithm fails
      slot = 5.8 * std::log(n);
      break;
    case 2:
      if (n <= 1) return 0;  // the logarithm fails, or ln(1) = 0 divides
      slot = 5.8 / std::log(n);
      break;
    default:
      return 0;
  }
  int16_t k;
  return detail::ToInt16(slot, k) && k >= 0 && k < kPaletteSlots ? k : 0;
}

// Height in Z units of slot k under the range mode; 0 on any failure or unknown mode.
float LevelColor(int16_t k, int16_t InxRange);

// The slot a painter gives a point: the value's slot while ZZ < 16, slot 0 beyond.
inline int16_t PointSlot(double ZZ, int16_t InxRange) {
  return ZZ < 16 ? InxColor(ZZ, InxRange) : int16_t{0};
}
// The colour a painter gives a point, as fast as it can be found: painters ask for it at
// every point.
inline Colour PointColour(const PaletteTable& palettes, int16_t InxSpectr, double ZZ,
                          int16_t InxRange) {
  const Colour* row = palettes.Pal[InxSpectr].data();
  // The even mode and a value from +0 up to 16 (whose bits order as the values do; a
  // negative one, -0 too, and not a number take the long way) in a few instructions: the
  // conversion rounds in the processor's default mode, halfway to even.
  if (InxRange == 0 && std::bit_cast<uint64_t>(ZZ) < std::bit_cast<uint64_t>(16.0)) [[likely]] {
    return row[_mm_cvtsd_si64(_mm_set_sd(ZZ))];
  }
  return row[PointSlot(ZZ, InxRange)];
}

}  // namespace tess
