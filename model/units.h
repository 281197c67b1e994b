// Numbers and units that every layer shares, each with one definition: the rounding rule
// of every conversion to a whole number, the float range, and the twips of a pixel.
#pragma once

#include <cmath>

namespace tess {

// Lengths are twips, 1/1440 inch; a pixel of a 96-dpi screen is 15 of them, and the sweep
// steps by one pixel in both directions.
inline constexpr int kTwipsPerPixel = 15;

// Doubles below this magnitude round to a finite 32-bit float; anything else is out of
// range.
inline constexpr double kFloatLimit = 0x1.ffffffp+127;
inline bool FitsFloat(double v) { return std::fabs(v) < kFloatLimit; }  // false for NaN

// The nearest whole number, halfway to even; NaN stays NaN. Adding and taking away 2^52
// rounds in the processor's default mode, which is exactly that, and much faster than
// a library call on every point.
inline double RoundHalfEven(double v) {
  const double a = std::fabs(v);
  if (!(a < 0x1p52)) return v;  // already whole, or NaN
  return std::copysign(a + 0x1p52 - 0x1p52, v);
}

}  // namespace tess
