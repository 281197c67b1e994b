// The pattern function Z: turns a point of the picture into a pattern value with the
// formula of the pattern's number, taken from the library of the program's edition.
#pragma once

#include <cstdint>

#include "model/tables.h"
#include "model/units.h"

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

// A formula that carries data of its own, such as one compiled from a user's text: run is
// called with the context. The data is only read, so one formula may serve several pattern
// functions on several threads at once.
struct FormulaRef {
  bool (*run)(const void* context, FormulaState& s, double& z) = nullptr;
  const void* context = nullptr;
  explicit operator bool() const { return run != nullptr; }
};

// The pattern numbers above the library, which run the default formula unless they are
// given a formula of their own.
inline constexpr int16_t kFirstUserPattern = kFormulaCount;
inline constexpr int kUserPatternCount = kLastPattern - kFirstUserPattern + 1;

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
    if (InxFn < kFormulaCount) {
      if (!library_->formula[InxFn](state, z)) return false;
    } else {
      const FormulaRef& own = user_[InxFn - kFirstUserPattern];
      if (!(own.run ? own.run(own.context, state, z) : DefaultFormula(state, z))) return false;
    }
    const double r = patterns_->Mz[InxFn] * z + patterns_->Up[InxFn];
    if (!(r - r == 0)) return false;  // not finite
    result = r < 0 ? -r : r;
    return true;
  }

  // Gives a pattern number from 101 to 150 a formula of its own, or with an empty formula
  // the default one again. The formula's data must outlive its use here. Returns false,
  // changing nothing, for any other number.
  bool SetUserFormula(int16_t InxFn, FormulaRef formula) {
    if (InxFn < kFirstUserPattern || InxFn > kLastPattern) return false;
    user_[InxFn - kFirstUserPattern] = formula;
    return true;
  }
  void ClearUserFormula(int16_t InxFn) { SetUserFormula(InxFn, FormulaRef{}); }
  // The formula of its own of a pattern number from 101 to 150; empty for the default.
  FormulaRef UserFormula(int16_t InxFn) const {
    if (InxFn < kFirstUserPattern || InxFn > kLastPattern) return {};
    return user_[InxFn - kFirstUserPattern];
  }

  const FormulaLibrary& library() const { return *library_; }
  const PatternTable& patterns() const { return *patterns_; }

  float Aspect = 1.0f;  // YmaxS / XmaxS of the picture area
  FormulaState state;

 private:
  static bool StoreScaled(float& v, double e) {
    if (!FitsFloat(e)) return false;
    v = static_cast<float>(e);
    return true;
  }
  const FormulaLibrary* library_;
  const PatternTable* patterns_;
  FormulaRef user_[kUserPatternCount];
};

extern const FormulaLibrary kLibraryTess0707;
extern const FormulaLibrary kLibraryTess0705;
extern const FormulaLibrary kLibraryTessora;

}  // namespace tess
