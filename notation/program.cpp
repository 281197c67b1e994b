#include "notation/program.h"

#include <cmath>

#include "formulas/arith.h"

namespace tess::notation {

using namespace arith;

namespace {

// A comparison side beyond the float range compares as an infinity; NaN is the failure of
// an operation on the way and ends the evaluation.
inline bool Reduce(double v, double& out) {
  if (v != v) return false;
  out = F32(v);
  return true;
}

// std::pow takes 1 for x^0 and 1^y even when the other operand is NaN; a failed operand
// must stay a failure.
inline double PowKeepingFailure(double a, double b) {
  if (a != a || b != b) return kNaN;
  return Pow(a, b);
}

inline bool StoreWide(double& v, double e) {
  if (!FitsFloat(e)) return false;  // also NaN
  v = static_cast<float>(e);
  return true;
}

inline void WriteBack(const double* r, WorkVars& w) {
  w.X = static_cast<float>(r[kRegX]);
  w.Y = static_cast<float>(r[kRegY]);
  w.T0 = static_cast<float>(r[kRegT0]);
  w.T1 = static_cast<float>(r[kRegT1]);
  w.T2 = static_cast<float>(r[kRegT2]);
  w.T3 = static_cast<float>(r[kRegT3]);
}

// One variable at a time: the caller has just stored X and Y one by one, and a wider load
// spanning two such stores waits until both have reached the cache, which costs more than
// many a formula step.
inline void Load(const WorkVars& w, double* r) {
  const volatile WorkVars& v = w;
  r[kRegX] = v.X;
  r[kRegY] = v.Y;
  r[kRegT0] = v.T0;
  r[kRegT1] = v.T1;
  r[kRegT2] = v.T2;
  r[kRegT3] = v.T3;
}

// Rotate as the built-in formulas call it, on the widened variables: T0 takes the new X
// first, so a failure of the Y store leaves T0 set and X as it was.
inline bool Turn(double* r, double X0, double Y0, double c, double sn) {
  const double dx = r[kRegX] - X0, dy = r[kRegY] - Y0;
  if (!StoreWide(r[kRegT0], dx * c - dy * sn)) return false;
  if (!StoreWide(r[kRegY], dy * c + dx * sn)) return false;
  r[kRegX] = r[kRegT0];
  return true;
}

}  // namespace

bool Program::Run(FormulaState& s, double& z) const {
  // The variables live in registers while the steps run and go back to the working
  // variables whenever someone else may look at them: at the end, on a failure, and
  // around letting events run.
  double r[kRegisterCount];
  int32_t counter[kMaxLoopNesting];
  Load(s.w, r);
  r[kRegZ] = 0;
  r[kRegI] = 0;
  const Instr* const code = code_.data();
  const Instr* pc = code;
  bool ok = true;
  for (;;) {
    const Instr& in = *pc++;
    switch (in.op) {
      case Op::kLoadK:
        r[in.dst] = in.k;
        continue;
      case Op::kNeg:
        r[in.dst] = -r[in.a];
        continue;
      case Op::kAdd:
        r[in.dst] = r[in.a] + r[in.b];
        continue;
      case Op::kAddK:
        r[in.dst] = r[in.a] + in.k;
        continue;
      case Op::kSub:
        r[in.dst] = r[in.a] - r[in.b];
        continue;
      case Op::kSubK:
        r[in.dst] = r[in.a] - in.k;
        continue;
      case Op::kRSubK:
        r[in.dst] = in.k - r[in.a];
        continue;
      case Op::kMul:
        r[in.dst] = r[in.a] * r[in.b];
        continue;
      case Op::kMulK:
        r[in.dst] = r[in.a] * in.k;
        continue;
      case Op::kDiv:
        r[in.dst] = Div(r[in.a], r[in.b]);
        continue;
      case Op::kDivK:
        r[in.dst] = Div(r[in.a], in.k);
        continue;
      case Op::kRDivK:
        r[in.dst] = Div(in.k, r[in.a]);
        continue;
      case Op::kSq:
        r[in.dst] = Sq(r[in.a]);
        continue;
      case Op::kPow:
        r[in.dst] = PowKeepingFailure(r[in.a], r[in.b]);
        continue;
      case Op::kPowK:
        r[in.dst] = PowKeepingFailure(r[in.a], in.k);
        continue;
      case Op::kMod:
        // The divisors the tables use, each as a constant of its own: a division by a
        // constant is a few shifts, one by a variable is dozens of cycles.
        switch (in.n) {
          case 2:
            r[in.dst] = Mod(r[in.a], 2);
            continue;
          case 4:
            r[in.dst] = Mod(r[in.a], 4);
            continue;
          case 8:
            r[in.dst] = Mod(r[in.a], 8);
            continue;
          case 16:
            r[in.dst] = Mod(r[in.a], 16);
            continue;
          case 128:
            r[in.dst] = Mod(r[in.a], 128);
            continue;
          default:
            r[in.dst] = Mod(r[in.a], in.n);
            continue;
        }
      case Op::kSin:
        r[in.dst] = Sin(r[in.a]);
        continue;
      case Op::kCos:
        r[in.dst] = Cos(r[in.a]);
        continue;
      case Op::kSinCos: {
        const double v = r[in.a];  // both from one call of the library
        r[in.dst] = Sin(v);
        r[in.b] = Cos(v);
        continue;
      }
      case Op::kAtan:
        r[in.dst] = Atan(r[in.a]);
        continue;
      case Op::kExp:
        r[in.dst] = Exp(r[in.a]);
        continue;
      case Op::kSqrt:
        r[in.dst] = Sqrt(r[in.a]);
        continue;
      case Op::kAbs:
        r[in.dst] = Abs(r[in.a]);
        continue;
      case Op::kStore:
        if (!StoreWide(r[in.dst], r[in.a])) break;
        continue;
      case Op::kStoreZ:
        if (!StoreZ(r[kRegZ], r[in.a])) break;
        continue;
      case Op::kRotate: {
        const Rotation& t = rotations_[in.n];
        if (!Turn(r, t.X0, t.Y0, t.c, t.sn)) break;
        continue;
      }
      case Op::kRotateR: {
        // The centre and the angle are 32-bit arguments; one beyond that range is a
        // failed store.
        double X0, Y0, Angle, T;
        if (!StoreWide(X0, r[in.dst]) || !StoreWide(Y0, r[in.a]) || !StoreWide(Angle, r[in.b]))
          break;
        if (!StoreWide(T, Angle / 180 * PI)) break;
        if (!Turn(r, X0, Y0, Cos(T), Sin(T))) break;
        continue;
      }
      case Op::kReduce:
        if (!Reduce(r[in.a], r[in.dst])) break;
        continue;
      case Op::kEq:
        r[in.dst] = r[in.a] == r[in.b];
        continue;
      case Op::kNe:
        r[in.dst] = r[in.a] != r[in.b];
        continue;
      case Op::kLt:
        r[in.dst] = r[in.a] < r[in.b];
        continue;
      case Op::kLe:
        r[in.dst] = r[in.a] <= r[in.b];
        continue;
      case Op::kGt:
        r[in.dst] = r[in.a] > r[in.b];
        continue;
      case Op::kGe:
        r[in.dst] = r[in.a] >= r[in.b];
        continue;
      case Op::kEqK:
        r[in.dst] = r[in.a] == in.k;
        continue;
      case Op::kNeK:
        r[in.dst] = r[in.a] != in.k;
        continue;
      case Op::kLtK:
        r[in.dst] = r[in.a] < in.k;
        continue;
      case Op::kLeK:
        r[in.dst] = r[in.a] <= in.k;
        continue;
      case Op::kGtK:
        r[in.dst] = r[in.a] > in.k;
        continue;
      case Op::kGeK:
        r[in.dst] = r[in.a] >= in.k;
        continue;
      case Op::kOr:
        r[in.dst] = r[in.a] != 0 || r[in.b] != 0;
        continue;
      case Op::kJumpIfNot:
        if (r[in.a] == 0) pc = code + in.n;
        continue;
      case Op::kJump:
        pc = code + in.n;
        continue;
      case Op::kLoopStart:
        counter[in.a] = 0;
        continue;
      case Op::kLoopNext:
        if (++counter[in.a] < in.dst) pc = code + in.n;
        continue;
      case Op::kSetI:
        r[kRegI] = values_[in.n + counter[in.a]];
        continue;
      case Op::kYield:
        // An event handler may paint and so evaluate formulas on the same working
        // variables; the steps after this one see what it left, as a built-in's would.
        if (s.yield.run) {
          WriteBack(r, s.w);
          s.yield();
          Load(s.w, r);
        }
        continue;
      case Op::kEnd:
        break;
    }
    ok = in.op == Op::kEnd;
    break;
  }
  WriteBack(r, s.w);
  z = r[kRegZ];
  return ok;
}

}  // namespace tess::notation
