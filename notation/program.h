// A formula compiled from its text: a short list of register instructions that the pattern
// function runs per point like a built-in formula, with the same arithmetic, without
// allocating, looking anything up or throwing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "formulas/pattern.h"

namespace tess::notation {

// Registers 0 to 7 hold the variables, the working variables widened to 64 bits; every
// other register holds an intermediate value. Comparisons leave 1 or 0 in a register.
enum Reg : uint8_t { kRegX, kRegY, kRegT0, kRegT1, kRegT2, kRegT3, kRegZ, kRegI, kFirstTemp };
inline constexpr int kRegisterCount = 256;
inline constexpr int kMaxLoopNesting = 64;

enum class Op : uint8_t {
  kLoadK,  // r[dst] = k
  kNeg,    // r[dst] = -r[a]
  kAdd,    // r[dst] = r[a] + r[b]
  kAddK,   // r[dst] = r[a] + k
  kSub,    // r[dst] = r[a] - r[b]
  kSubK,   // r[dst] = r[a] - k
  kRSubK,  // r[dst] = k - r[a]
  kMul,    // r[dst] = r[a] * r[b]
  kMulK,   // r[dst] = r[a] * k
  kDiv,    // r[dst] = r[a] / r[b]
  kDivK,   // r[dst] = r[a] / k
  kRDivK,  // r[dst] = k / r[a]
  kSq,     // r[dst] = r[a] * r[a]
  kPow,    // r[dst] = r[a] ^ r[b]
  kPowK,   // r[dst] = r[a] ^ k
  kMod,    // r[dst] = (r[a] mod n)
  kSin,
  kCos,
  kSinCos,  // r[dst] = sin(r[a]), r[b] = cos(r[a])
  kAtan,
  kExp,
  kSqrt,
  kAbs,
  kStore,    // variable dst = r[a], stored with 32-bit precision
  kStoreZ,   // Z = r[a]
  kRotate,   // Rotate with the centre and the turn of rotations[n]
  kRotateR,  // Rotate(r[dst], r[a], r[b])
  kReduce,   // r[dst] = r[a] reduced to 32-bit precision for a comparison
  kEq,       // r[dst] = r[a] = r[b]; likewise the five others
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
  kEqK,  // r[dst] = r[a] = k; likewise the five others
  kNeK,
  kLtK,
  kLeK,
  kGtK,
  kGeK,
  kOr,         // r[dst] = r[a] or r[b]
  kJumpIfNot,  // to n when r[a] is 0
  kJump,       // to n
  kLoopStart,  // loop counter a = 0
  kLoopNext,   // to n while ++counter a < dst
  kSetI,       // I = values[n + counter a]
  kYield,      // let waiting user-interface events run
  kEnd,
};

struct Instr {
  Op op = Op::kEnd;
  uint8_t dst = 0, a = 0, b = 0;
  int32_t n = 0;
  double k = 0;
};

// A turn by a constant angle about a constant centre, with the sine and cosine of the
// stored angle worked out once.
struct Rotation {
  float X0 = 0, Y0 = 0;
  double c = 1, sn = 0;
};

// Made by Compile, which alone knows the rules its instructions keep (registers written
// before they are read, jumps inside the program, loops nested no deeper than the counters).
class Program {
 public:
  Program(std::vector<Instr> code, std::vector<Rotation> rotations, std::vector<double> values)
      : code_(std::move(code)), rotations_(std::move(rotations)), values_(std::move(values)) {}

  // Runs the steps on the working variables and leaves the raw value in z, exactly as a
  // built-in formula of the same steps would; false when an operation could not be carried
  // out, the working variables then standing as far as the evaluation had got.
  bool Run(FormulaState& s, double& z) const;

  // The program as a formula of a pattern number (PatternFunction::SetUserFormula).
  FormulaRef Ref() const { return {&RunFormula, this}; }

 private:
  static bool RunFormula(const void* program, FormulaState& s, double& z) {
    return static_cast<const Program*>(program)->Run(s, z);
  }
  std::vector<Instr> code_;
  std::vector<Rotation> rotations_;
  std::vector<double> values_;  // the values of I of every for loop, one list after another
};

}  // namespace tess::notation
