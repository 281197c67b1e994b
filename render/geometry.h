// The picture area's coordinates: half sizes in twips, the aspect, the divisors that turn
// offsets from the centre into pattern arguments, and the points of a column sweep.
#pragma once

#include <cstdint>

#include "model/units.h"

namespace tess {


struct SurfaceGeometry {
  int16_t XmaxS = 0;  // half the width of the picture area, twips
  int16_t YmaxS = 0;  // half the height
  float Aspect = 0;   // YmaxS / XmaxS
};

// Half sizes rounded to the nearest whole number (halfway to even) and the aspect. A step
// that fails (a size beyond 16 bits, a zero width) keeps the previous value.
void ComputeSizes(double widthTwips, double heightTwips, SurfaceGeometry& g);

// XScale = 2 XmaxS / M and YScale = 2 YmaxS / M; each one that cannot be computed (M = 0,
// a result beyond the float range) keeps its previous value.
void ComputeScales(const SurfaceGeometry& g, float M, float& XScale, float& YScale);

// An argument XX = offset / scale; keeps its previous value when the division fails.
inline void ComputeArgument(int offset, float scale, float& arg) {
  if (scale == 0) return;
  const double v = offset / static_cast<double>(scale);
  if (FitsFloat(v)) arg = static_cast<float>(v);
}

// Right edge of cell i of n, as an offset from the centre, in floating point.
inline double CellRightEdge(const SurfaceGeometry& g, int i, int n) {
  return static_cast<double>(g.XmaxS) * (2.0 * i - n) / n;
}

// Number of sweep positions from -half in steps of 15 up to the largest one not above half.
inline int SweepCount(int16_t half) { return half < 0 ? 0 : 2 * half / kTwipsPerPixel + 1; }

}  // namespace tess
