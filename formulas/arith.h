// The arithmetic of the formulas: 64-bit operations, 32-bit stores into the working
// variables, the rounding mod, and 32-bit comparisons. Every failure of an operation
// shows as NaN, which the next store turns into the end of the evaluation.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "formulas/pattern.h"
#include "model/units.h"

namespace tess::arith {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double PI = 3.14159;

using tess::RoundHalfEven;

inline bool Store(float& v, double e) {
  if (!FitsFloat(e)) return false;  // also NaN
  v = static_cast<float>(e);
  return true;
}

inline bool StoreZ(double& z, double e) {
  if (!std::isfinite(e)) return false;
  z = e;
  return true;
}

// The value as a comparison sees it: reduced to 32-bit precision; beyond the float
// range it compares as an infinity of its sign.
inline float F32(double e) {
  if (FitsFloat(e)) return static_cast<float>(e);
  return e > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

// (a mod n): a goes to the nearest whole number (halfway to even), which must fit a
// 32-bit signed integer; the remainder is that of truncating division.
inline double Mod(double a, int32_t n) {
  const double r = RoundHalfEven(a);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return kNaN;
  return static_cast<double>(static_cast<int32_t>(r) % n);
}

// Comparisons: both sides reduced to 32 bits first (a no-op for a plain variable or a
// whole-number constant), then compared exactly.
inline bool Lt(double a, double b) { return F32(a) < F32(b); }
inline bool Gt(double a, double b) { return F32(a) > F32(b); }

inline double Div(double a, double b) { return b == 0 ? kNaN : a / b; }
inline double Sq(double a) { return a * a; }
inline double Pow(double a, double b) { return std::pow(a, b); }  // NaN for a < 0
inline double Sqrt(double a) { return std::sqrt(a); }              // NaN for a < 0
inline double Exp(double a) {
  const double r = std::exp(a);
  return std::isinf(r) ? kNaN : r;
}
inline double Sin(double a) { return std::sin(a); }
inline double Cos(double a) { return std::cos(a); }
inline double Atan(double a) { return std::atan(a); }
inline double Abs(double a) { return std::fabs(a); }

// A working variable as the formulas read it: always widened to 64 bits, so that no
// step of a formula is ever computed in 32-bit arithmetic.
struct Wide {
  const float& v;
  operator double() const { return v; }
};

}  // namespace tess::arith

// Opens a formula: the working variables under their own names, read as 64-bit values.
#define VARS                                                                             \
  [[maybe_unused]] const ::tess::arith::Wide X{s.w.X}, Y{s.w.Y}, T0{s.w.T0}, T1{s.w.T1}, \
      T2{s.w.T2}, T3{s.w.T3}

// Steps of a formula, so that each reads like its row in the formula table.
#define SET(var, expr)                                   \
  do {                                                   \
    if (!::tess::arith::Store(s.w.var, (expr))) return false; \
  } while (0)
#define SETZ(expr)                                    \
  do {                                                \
    if (!::tess::arith::StoreZ(z, (expr))) return false; \
  } while (0)
#define ROTATE(x0, y0, angle)                                                 \
  do {                                                                        \
    if (!::tess::Rotate(s.w, static_cast<float>(x0), static_cast<float>(y0), \
                        static_cast<float>(angle)))                           \
      return false;                                                           \
  } while (0)
