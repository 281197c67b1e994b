#include "render/colour.h"

#include <cmath>

namespace tess {

namespace {

// The nearest whole number (halfway to even) as a 16-bit integer; false when it does not fit.
bool ToInt16(double v, int16_t& out) {
  const double r = std::nearbyint(v);
  if (!(r >= -32768.0 && r <= 32767.0)) return false;
  out = static_cast<int16_t>(r);
  return true;
}

}  // namespace

int16_t InxColor(double ZZ, int16_t InxRange) {
  int16_t n;
  if (!ToInt16(ZZ, n)) return 0;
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
  return ToInt16(slot, k) ? k : 0;
}

float LevelColor(int16_t k, int16_t InxRange) {
  switch (InxRange) {
    case 0:
      return k;
    case 1:
      if (k <= 0) return 0;
      return static_cast<float>(4.3 * std::log(k) + 4.1);
    case 2:
      return static_cast<float>(0.677 * std::exp(k / 5.0) - 0.7);
    default:
      return 0;
  }
}

}  // namespace tess
