/*
 * Derives the half sizes and aspect of the picture area, and from the stored half sizes the
 * scales, so ComputeSizes has to run before ComputeScales.
 */
#include "render/geometry.h"

#include <cmath>

#include "formulas/arith.h"

namespace tess {

namespace {

bool HalfOf(double twips, int16_t& half) {
  const double r = RoundHalfEven(twips / 2);
  // Negated so that NaN is refused too; 65535 twips round to 32768, one too many.
  if (!(r >= -32768.0 && r <= 32767.0)) return false;
  half = static_cast<int16_t>(r);
  return true;
}

}  // namespace

void ComputeSizes(double widthTwips, double heightTwips, SurfaceGeometry& g) {
  HalfOf(widthTwips, g.XmaxS);
  HalfOf(heightTwips, g.YmaxS);
  if (g.XmaxS != 0) arith::Store(g.Aspect, static_cast<double>(g.YmaxS) / g.XmaxS);
}

void ComputeScales(const SurfaceGeometry& g, float M, float& XScale, float& YScale) {
  if (M == 0) return;
  arith::Store(XScale, 2.0 * g.XmaxS / M);
  arith::Store(YScale, 2.0 * g.YmaxS / M);
}


}  // namespace tess
