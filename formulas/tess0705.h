// The formulas of the TESS0705 library that differ from those of TESS0707. The base
// edition Tessora shares most of them.
#pragma once

#include "formulas/pattern.h"

namespace tess::tess0705 {

// Expects s.w.X and s.w.Y to hold the scaled point already, as PatternFunction::Z stores them. A
// declaration added here takes effect only once kLibraryTess0705 names it at its number.
bool F2(FormulaState& s, double& z);
bool F5(FormulaState& s, double& z);
// Turns s.w.X and s.w.Y in place, so the point has to be stored again before another formula runs
// on the same state.
bool F6(FormulaState& s, double& z);
bool F7(FormulaState& s, double& z);
bool F8(FormulaState& s, double& z);
bool F9(FormulaState& s, double& z);
bool F13(FormulaState& s, double& z);
bool F15(FormulaState& s, double& z);
bool F16(FormulaState& s, double& z);
bool F17(FormulaState& s, double& z);
bool F20(FormulaState& s, double& z);
// Runs straight through without calling s.yield; only the TESS0707 formula of this number does
// that.
bool F21(FormulaState& s, double& z);
bool F23(FormulaState& s, double& z);
bool F25(FormulaState& s, double& z);
bool F26(FormulaState& s, double& z);
bool F27(FormulaState& s, double& z);
bool F28(FormulaState& s, double& z);
bool F29(FormulaState& s, double& z);
bool F30(FormulaState& s, double& z);
bool F42(FormulaState& s, double& z);
// With a fresh FormulaState T2 is 0 and its sine adds nothing. Evaluating the points in another
// order, or giving each its own state, can therefore change z.
bool F43(FormulaState& s, double& z);
bool F45(FormulaState& s, double& z);
bool F47(FormulaState& s, double& z);
bool F49(FormulaState& s, double& z);
bool F51(FormulaState& s, double& z);
bool F52(FormulaState& s, double& z);
bool F55(FormulaState& s, double& z);
bool F57(FormulaState& s, double& z);
bool F58(FormulaState& s, double& z);
bool F59(FormulaState& s, double& z);
bool F60(FormulaState& s, double& z);
bool F61(FormulaState& s, double& z);
bool F62(FormulaState& s, double& z);
bool F63(FormulaState& s, double& z);
bool F65(FormulaState& s, double& z);
bool F66(FormulaState& s, double& z);
bool F67(FormulaState& s, double& z);
bool F69(FormulaState& s, double& z);
bool F71(FormulaState& s, double& z);
bool F74(FormulaState& s, double& z);
bool F75(FormulaState& s, double& z);
bool F76(FormulaState& s, double& z);
bool F83(FormulaState& s, double& z);
bool F84(FormulaState& s, double& z);
bool F85(FormulaState& s, double& z);
bool F87(FormulaState& s, double& z);
bool F88(FormulaState& s, double& z);
bool F89(FormulaState& s, double& z);
bool F92(FormulaState& s, double& z);
bool F93(FormulaState& s, double& z);
bool F94(FormulaState& s, double& z);
bool F95(FormulaState& s, double& z);
bool F96(FormulaState& s, double& z);
bool F100(FormulaState& s, double& z);

}  // namespace tess::tess0705
