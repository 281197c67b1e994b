/*
 * Turns a point about a centre in 64-bit steps that end in 32-bit variables, and supplies the
 * formula for numbers with none of their own.
 */
#include "formulas/pattern.h"

#include "formulas/arith.h"

namespace tess {

using namespace arith;

bool Rotate(WorkVars& w, float X0, float Y0, float Angle) {
  float T;
  if (!Store(T, static_cast<double>(Angle) / 180 * PI)) return false;
  const double c = Cos(T), sn = Sin(T);  // 64-bit sine and cosine of the stored angle
  const double dx = static_cast<double>(w.X) - X0, dy = static_cast<double>(w.Y) - Y0;
  if (!Store(w.T0, dx * c - dy * sn)) return false;
  if (!Store(w.Y, dy * c + dx * sn)) return false;
  // Moved last, so a failed step leaves X unchanged.
  w.X = w.T0;
  return true;
}

bool DefaultFormula(FormulaState& s, double& z) {
  VARS;
  SETZ(Sin(X) * Sin(X + Y) * Sin(Y) * Sin(X - Y));
  return true;
}

}  // namespace tess
