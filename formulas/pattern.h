// The pattern function Z: turns a point of the picture into a pattern value with the
// formula of the pattern's number, taken from the library of the program's edition.
#pragma once

#include <cstdint>

#include "model/tables.h"

namespace tess {

inline constexpr int kFormulaCount = 101;  // formulas 0 to 100; others use the default
inline constexpr int16_t kLastPattern = 150;

// The working variables of the formulas. They keep their values from one call to the
// next; only T2 is ever read before a formula sets it (formula 43).
struct WorkVars {
  float X = 0, Y = 0, T0 = 0, T1 = 0, T2 = 0, T3 = 0;
};

// Formula 21 lets waiting user-interface events run in the middle of its evaluation.
struct YieldHook {
  void (*run)(void* context) = nullptr;
  void* context = nullptr;
  void operator()() const {
    if (run) run(context);
  }
};

struct FormulaState {
  WorkVars w;
  YieldHook yield;
};

// One formula: runs its steps on the working variables and leaves its raw value in z.
// Returns false when an operation could not be carried out; the working variables then
// stand as far as the evaluation had got.
using Formula = bool (*)(FormulaState& s, double& z);

struct FormulaLibrary {
  const char* name;
  Formula formula[kFormulaCount];
};

// sin(X) * sin(X + Y) * sin(Y) * sin(X - Y): formula 54 and every number above 100.
bool DefaultFormula(FormulaState& s, double& z);

// Rotate(X0, Y0, Angle): turns (X, Y) by Angle degrees about (X0, Y0) and leaves the
// result relative to that centre; T0 ends equal to the new X.
bool Rotate(WorkVars& w, float X0, float Y0, float Angle);

class PatternFunction {
 public:
  PatternFunction(const FormulaLibrary& library, const PatternTable& patterns)
      : library_(&library), patterns_(&patterns) {}

  // Z(XX, YY, InxFn): the pattern value |Mz * raw + Up| at the point, never negative.
  // Returns false when the evaluation failed (result then unchanged).
  bool Z(float XX, float YY, int16_t InxFn, double& result) {
    if (InxFn < 0 || InxFn > kLastPattern) return false;
    const double M = patterns_->M[InxFn];
    if (!StoreScaled(state.w.X, M * XX) || !StoreScaled(state.w.Y, M * YY * Aspect)) return false;
    double z = 0;
    const Formula f = InxFn < kFormulaCount ? library_->formula[InxFn] : &DefaultFormula;
    if (!f(state, z)) return false;
    const double r = patterns_->Mz[InxFn] * z + patterns_->Up[InxFn];
    if (!(r - r == 0)) return false;  // not finite
    result = r < 0 ? -r : r;
    return true;
  }

  const FormulaLibrary& library() const { return *library_; }
  const PatternTable& patterns() const { return *patterns_; }

  float Aspect = 1.0f;  // YmaxS / XmaxS of the picture area
  FormulaState state;

 private:
  static bool StoreScaled(float& v, double e) {
    if (!(e < 0x1.ffffffp+127 && e > -0x1.ffffffp+127)) return false;  // also NaN
    v = static_cast<float>(e);
    return true;
  }
  const FormulaLibrary* library_;
  const PatternTable* patterns_;
};

extern const FormulaLibrary kLibraryTess0707;
extern const FormulaLibrary kLibraryTess0705;
extern const FormulaLibrary kLibraryTessora;

}  // namespace tess
