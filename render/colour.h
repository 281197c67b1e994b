// Turning a pattern value into a colour slot of a palette, under the three colour-range
// modes, and the height at which each slot stands on the strip and the graph.
#pragma once

#include <cmath>
#include <cstdint>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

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

namespace detail {
// The nearest whole number to a value below 16, halfway to even (the processor's default
// rounding); a value below -2^63 gives some negative number.
inline int64_t RoundBelow16(double v) {
#if defined(__x86_64__)
  return _mm_cvtsd_si64(_mm_set_sd(v));
#else
  return v > -0x1p63 ? static_cast<int64_t>(std::nearbyint(v)) : -1;
#endif
}
}  // namespace detail

// The colour a painter gives a point. Painters ask for it at every point, so the common
// cases come first and cost a few instructions: 16 or more (slot 0 in every mode), then
// the even mode, whose slot is the rounded value itself.
inline Colour PointColour(const PaletteTable& palettes, int16_t InxSpectr, double ZZ,
                          int16_t InxRange) {
  const Colour* row = palettes.Pal[InxSpectr].data();
  if (!(ZZ < 16)) return row[0];
  if (InxRange == 0) {
    // Below 0 the value rounds to 0 or less, which only slot 0 takes.
    const auto n = static_cast<uint64_t>(detail::RoundBelow16(ZZ));
    return row[n <= 16 ? n : 0];
  }
  return row[InxColor(ZZ, InxRange)];
}

}  // namespace tess
