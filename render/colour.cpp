/*
 * Turns a slot into its height by one stateless formula per range mode.
 */
#include "render/colour.h"

#include <cmath>


namespace tess {

float LevelColor(int16_t k, int16_t InxRange) {
  switch (InxRange) {
    case 0:
      return k;
    case 1:
      if (k <= 0) return 0;
      return static_cast<float>(4.3 * std::log(k) + 4.1);
    case 2:
      // Slot 0 lands just below zero: 0.677 - 0.7 = -0.023.
      return static_cast<float>(0.677 * std::exp(k / 5.0) - 0.7);
    default:
      return 0;
  }
}

}  // namespace tess
