// Fuzz target of the formula compiler: any text either compiles or gets an error with a
// place and a message, and a compiled formula runs to its end on every point, leaving
// finite values wherever it succeeds, and the same values whatever T0, T1 and T3 held.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "notation/notation.h"

namespace {

bool Finite(const tess::WorkVars& w) {
  return std::isfinite(w.X) && std::isfinite(w.Y) && std::isfinite(w.T0) && std::isfinite(w.T1) &&
         std::isfinite(w.T2) && std::isfinite(w.T3);
}

void Yield(void* count) {
  ++*static_cast<int*>(count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tess::notation::CompileResult r = tess::notation::Compile(text);
  if (!r.program) {
    if (r.error.line < 1 || r.error.column < 1 || r.error.message.empty()) __builtin_trap();
    return 0;
  }
  static constexpr float kPoints[][2] = {
      {0, 0}, {0.7f, -0.3f}, {1.9f, 1.3f}, {-250, 40}, {3e38f, -1e-40f}};
  tess::FormulaState s;
  int yields = 0;
  s.yield = {&Yield, &yields};
  for (const auto& p : kPoints) {
    // A point does not depend on what the point before it left in T0, T1 and T3: the
    // compiler refuses a formula that reads them before it sets them.
    tess::FormulaState other = s;
    other.w.T0 = 7.25f;
    other.w.T1 = -3.5f;
    other.w.T3 = 1e6f;
    s.w.X = other.w.X = p[0];
    s.w.Y = other.w.Y = p[1];
    double z = 0, zOther = 0;
    const bool ok = r.program->Run(s, z);
    if (!Finite(s.w) || (ok && !std::isfinite(z))) __builtin_trap();
    const bool okOther = r.program->Run(other, zOther);
    if (okOther != ok || std::memcmp(&z, &zOther, sizeof z) != 0 || other.w.T2 != s.w.T2) {
      __builtin_trap();
    }
  }
  return 0;
}
